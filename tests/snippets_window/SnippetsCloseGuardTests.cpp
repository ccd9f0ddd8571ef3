/*
 * Checks what happens when the snippets window is asked to close while snippets have unsaved
 * drafts. Without drafts it closes at once; with them the close is refused, an alert opens, and
 * its answer decides later whether the window goes and whether the drafts are kept or saved. The
 * tests create drafts in the store, close the window, answer by button index and then look at
 * window, store and undo stack.
 */
#include "library/DraftStore.h"
#include "snippets_window/SnippetsCloseGuard.h"
#include "snippets_window/SnippetsSidebar.h"
#include "tests/snippets_window/SnippetsWindowViewRig.h"
#include "tests/support/QStringPrinting.h"

#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SnippetsCloseGuardTest : public testing::Test, protected SnippetsWindowViewRig {
protected:
    // Both snippets are added before the window is built, and Alpha comes first, which later
    // checks on the front of the store rely on.
    void SetUp() override {
        alpha = addSnippet(QStringLiteral("Alpha"), QStringLiteral("a saved"));
        beta = addSnippet(QStringLiteral("Beta"), QStringLiteral("b saved"));
        build();
        showWindow();
    }

    // Leaves the saved texts alone, so a draft and its saved text can be told apart afterwards.
    void draftBoth() {
        store->setDraft(QStringLiteral("a draft"), alpha.id, true);
        store->setDraft(QStringLiteral("b draft"), beta.id, true);
    }

    Snippet alpha;
    Snippet beta;
};

TEST_F(SnippetsCloseGuardTest, WithoutDraftsTheWindowClosesAtOnce) {
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(SnippetsCloseGuardTest, TheAlertNamesTheSnippetsWithDrafts) {
    draftBoth();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(alerts().size(), 1);
    const AlertRequest alert = alerts().front();
    EXPECT_EQ(alert.messageText, QStringLiteral("2 snippets have unsaved changes."));
    EXPECT_TRUE(alert.informativeText.startsWith(
        QStringLiteral("Their shortcuts paste the saved text until you save.")));
    // The names come last, after a blank line, joined by a middle dot.
    EXPECT_TRUE(alert.informativeText.endsWith(QStringLiteral("\n\nAlpha \u00B7 Beta")));
    EXPECT_EQ(alert.buttons, (QStringList{"Keep Drafts", "Save All", "Cancel"}));
    // Both numbers are indices into the button list: 0 is Keep Drafts and 2 is Cancel.
    EXPECT_EQ(alert.defaultButton, 0);
    EXPECT_EQ(alert.escapeButton, 2);
}

TEST_F(SnippetsCloseGuardTest, EachAnswerDecidesWhetherTheWindowClosesAndWhatBecomesOfTheDrafts) {
    struct Case {
        const char* name;
        int button;
        bool closes;
        bool draftsLeft;
        QString alphaText;
    };
    const std::vector<Case> cases = {
        {"Keep Drafts", 0, true, true, "a saved"},
        {"Save All", 1, true, false, "a draft"},
        {"Cancel", 2, false, true, "a saved"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The cases share one window, so drafts are made again, the window is shown again if the
        // last case closed it, and old alerts are dropped to keep the count at 1.
        draftBoth();
        showWindow();
        snippets->alerts.shown.clear();
        window->close();
        ASSERT_EQ(alerts().size(), 1);
        answerAlert(row.button);
        EXPECT_EQ(window->isVisible(), !row.closes);
        EXPECT_EQ(store->drafts().draft(alpha.id).has_value(), row.draftsLeft);
        EXPECT_EQ(store->snippets().front().text, row.alphaText);
        EXPECT_FALSE(guard()->isAlertOpen());
        // Back to the saved texts for the next case.
        if (row.button == 1)
            undo->undo();
        store->setDraft(std::nullopt, alpha.id, false);
        store->setDraft(std::nullopt, beta.id, false);
    }
}

TEST_F(SnippetsCloseGuardTest, SaveAllIsOneUndoStepAndCancelAllowsAnotherAttempt) {
    draftBoth();
    window->close();
    answerAlert(2);
    EXPECT_TRUE(window->isVisible());
    window->close();
    // The alerts are not cleared between attempts, so 2 means that cancelling let the guard ask
    // again.
    ASSERT_EQ(alerts().size(), 2);
    answerAlert(1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Save All"));
}

TEST_F(SnippetsCloseGuardTest, ASecondCloseWhileTheAlertIsUpOpensNoSecondAlert) {
    draftBoth();
    window->close();
    window->close();
    // The menu's Close action meets the same open alert as the two direct calls.
    menuBar->closeAction()->trigger();
    EXPECT_EQ(alerts().size(), 1);
    EXPECT_TRUE(guard()->isAlertOpen());
    answerAlert(0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SnippetsCloseGuardTest, CtrlWAsksTheGuard) {
    draftBoth();
    view->sidebar()->list()->setFocus();
    QTest::keyClick(view->sidebar()->list(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(alerts().size(), 1);
    EXPECT_TRUE(window->isVisible());
    answerAlert(0);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SnippetsCloseGuardTest, ClosingEndsTheWindowsRestoreBannerAndUsageOffer) {
    // No drafts exist here, so the window closes without asking and both notices are cleared from
    // the model.
    model->versionActions().setRestoreMessage(QStringLiteral("Restored version 2"));
    model->setShowsUsageReset(true);
    window->close();
    EXPECT_FALSE(model->versionActions().restoreMessage().has_value());
    EXPECT_FALSE(model->showsUsageReset());
}

} // namespace
