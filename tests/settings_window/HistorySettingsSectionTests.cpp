/*
 * Checks the settings section that clears all version history, from its statistics and question to
 * the store, the undo steps and the file on disk. The fixture leaves one version in the store and
 * one undo step in each of two managers, so a clear, a cancel and a refusal leave different
 * traces. Tests go either through the button, which asks first, or straight through
 * clearAllHistory(), which does not. The section works on references to the store and the alerts,
 * so both have to outlive it.
 */
#include "library/Snippet.h"
#include "platform/UndoManager.h"
#include "settings_window/HistorySettingsSection.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/fakes/FakeAlertPresenter.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// A library of three snippets whose histories hold versions, with history undo steps waiting in the Snippets
// window's undo manager and in the settings window's.
class HistorySettingsSectionTest : public testing::Test, protected TestLibrary {
protected:
    // Leaves 3 - 1 - 1 = 1 version: each snippet gets a first one, then Alpha's is deleted and
    // Gamma's history cleared, and Beta's remains. The two removals go to different undo managers,
    // so a test can tell which of them a clear has reached.
    HistorySettingsSectionTest() {
        QList<Snippet> snippets;
        for (const char* label : {"Alpha", "Beta", "Gamma"}) {
            Snippet snippet = store->newSnippet();
            snippet.label = QString::fromUtf8(label);
            snippet.text = snippet.label + QStringLiteral(" text");
            snippets.append(snippet);
        }
        store->setSnippets(snippets);
        for (const Snippet& snippet : snippets)
            versions().takeBaseline(snippet.id, snippet.text);
        alpha = snippets[0].id;
        gamma = snippets[2].id;
        // Alpha's version deleted with undo in the Snippets window, Gamma's cleared with undo in the
        // settings.
        versions().deleteVersion(alpha, QStringLiteral("Delete Version"), &snippetsUndo, 1);
        versions().clearHistory(gamma, QStringLiteral("Clear History"), &settingsUndo);
    }

    VersionStore& versions() { return store->versions(); }
    // The Snippets window's manager is handed over as a callback, which gives null when that
    // window is closed; the settings manager is passed directly.
    std::unique_ptr<HistorySettingsSection> section(bool snippetsWindowOpen) {
        auto made = std::make_unique<HistorySettingsSection>(
            *store, [this, snippetsWindowOpen] { return snippetsWindowOpen ? &snippetsUndo : nullptr; },
            &settingsUndo, alerts);
        return made;
    }
    // Adds up versions and not histories, so a snippet whose history has been emptied counts as
    // zero.
    qint64 versionCount() {
        qint64 count = 0;
        for (const VersionStore::History& history : versions().data().snippets)
            count += history.versions.size();
        return count;
    }

    UndoManager snippetsUndo;
    UndoManager settingsUndo;
    QUuid alpha;
    QUuid gamma;
    FakeAlertPresenter alerts;
};

TEST_F(HistorySettingsSectionTest, ClearAllHistoryAsksFirstAndCancelKeepsEveryVersion) {
    const auto view = section(true);
    EXPECT_EQ(view->statisticsLabel()->text(), "1 version across 1 snippet. Each snippet keeps its last 5.");
    ASSERT_TRUE(view->clearButton()->isEnabled());

    view->clearButton()->click();
    ASSERT_EQ(alerts.shown.size(), 1);
    const AlertRequest& asked = alerts.shown.front().alert;
    EXPECT_EQ(asked.messageText, "Clear all snippet history?");
    EXPECT_EQ(asked.informativeText, HistorySettingsSection::explanation);
    EXPECT_EQ(asked.buttons, (QStringList{"Cancel", "Clear All History"}));
    // Button 0 is "Cancel", so both Escape and Return keep the history.
    EXPECT_EQ(asked.escapeButton, 0);
    EXPECT_EQ(asked.defaultButton, 0) << "Return must not clear everything";

    alerts.answerLast(0);
    EXPECT_EQ(versionCount(), 1);
    // Cancelling must also leave the undo steps, or a version deleted earlier could no longer be
    // brought back.
    EXPECT_TRUE(snippetsUndo.canUndo());
}

TEST_F(HistorySettingsSectionTest, ClearingWithdrawsTheHistoryStepsOfBothWindowsAndWritesAtOnce) {
    const auto view = section(true);
    // Read before the clear for the comparison below. Alpha has no version left by now, but its
    // numbering must still not start over.
    const qint64 alphaNext = versions().data().snippets.value(VersionStore::historyKey(alpha)).nextNumber;
    view->clearButton()->click();
    // Answers with button 1, "Clear All History".
    alerts.answerLast(1);

    EXPECT_EQ(versionCount(), 0);
    EXPECT_EQ(view->statisticsLabel()->text(),
              "0 versions across 0 snippets. Each snippet keeps its last 5.");
    // A step left in either manager could bring versions back after the user confirmed that all of
    // them should go.
    EXPECT_FALSE(snippetsUndo.canUndo());
    EXPECT_FALSE(settingsUndo.canUndo());
    EXPECT_FALSE(versions().dirty()) << "the history file is written at once, not on the next save";
    // Numbering goes on where it was.
    EXPECT_EQ(versions().data().snippets.value(VersionStore::historyKey(alpha)).nextNumber, alphaNext);
    // Reopened from disk, the history is empty too.
    open();
    // versionCount() goes through the store member again, so it reads the library just reopened.
    EXPECT_EQ(versionCount(), 0);
}

TEST_F(HistorySettingsSectionTest, WithTheSnippetsWindowClosedEverythingIsClearedThroughTheSettingsManager) {
    const auto view = section(false);
    // Called directly, this clears without a question, so no alert has to be answered.
    view->clearAllHistory();

    EXPECT_EQ(versionCount(), 0);
    EXPECT_FALSE(settingsUndo.canUndo());
    EXPECT_TRUE(snippetsUndo.canUndo()) << "a manager the section cannot reach is left alone";
}

TEST(HistorySettingsSection, AReadOnlyLibraryOrAnUnwritableHistoryDisablesAndRefusesTheClear) {
    // Blocking the first file stops the library itself from being read, blocking the second just
    // the history; either is enough to disable the clear.
    for (const char* blocked : {"snippets.json", "versions.json"}) {
        SCOPED_TRACE(blocked);
        // Opening is put off so that the blocking folder is in place before the store looks for
        // its files.
        TestLibrary library(TestLibrary::Options{.openAtOnce = false});
        // A folder where the file should be cannot be read.
        ASSERT_TRUE(QDir(library.folder.path()).mkdir(QString::fromUtf8(blocked)));
        SnippetStore& store = library.open();
        FakeAlertPresenter alerts;
        HistorySettingsSection view(
            store, [] { return nullptr; }, nullptr, alerts);
        EXPECT_FALSE(view.clearButton()->isEnabled());
        // Goes past the disabled button, so the section has to refuse by itself: no question, and
        // a clear generation still at 0.
        view.clearAllHistory();
        EXPECT_TRUE(alerts.shown.isEmpty());
        EXPECT_EQ(store.versions().clearGeneration(), 0);
    }
}

} // namespace
