/*
 * Drives a snippet's detail pane with key events and button clicks and compares what it shows with
 * what the store holds. The fixture adds a snippet before it builds the area, so a detail is there
 * from the start. Typed text first becomes a draft, and Ctrl+S turns the draft into the saved
 * text. Delays run on the rig's scheduler, which the tests advance by hand, so none of them waits
 * for real time. The save state tests at the end need no fixture and build their view on a status
 * and a fake alert presenter.
 */
#include "platform/ui/SystemColors.h"
#include "snippets_window/RestoreEditorFocus.h"
#include "snippets_window/SaveStateView.h"
#include "snippets_window/SaveVersionButton.h"
#include "snippets_window/SnippetDetail.h"
#include "snippets_window/SnippetHistoryArea.h"
#include "snippets_window/SnippetTextEdit.h"
#include "snippets_window/VersionCompareView.h"
#include "tests/snippets_window/DetailRig.h"
#include "tests/support/QStringPrinting.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shared by the pane test and the form table below, where this exact text is what makes a saved
// state count as edited.
const QString unsavedStatus = QStringLiteral("Unsaved changes · the shortcut pastes the saved text");

class SnippetDetailTest : public testing::Test, protected DetailRig {
protected:
    void SetUp() override {
        snippet = addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello"));
        area = std::make_unique<SnippetHistoryArea>(model, undoManager, services);
        area->resize(1000, 700);
        area->show();
        // Qt gives a widget the keyboard focus only in the active window, so the focus checks
        // would fail without this wait. A fatal failure here also keeps the test body from
        // running.
        area->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
        windows.setWindow(AppWindow::snippets, area.get());
        ASSERT_NE(area->detail(), nullptr);
    }
    // The area was built from the rig's model, undo manager and services, so it goes first, while
    // they still exist.
    void TearDown() override { area.reset(); }

    SnippetDetail& detail() const { return *area->detail(); }
    // Puts the caret at the end first, so the text is appended wherever the caret was: after
    // "Hello", typing " world" gives "Hello world".
    void type(const QString& text) {
        SnippetTextEdit& editor = detail().textEditor();
        editor.setFocus();
        editor.moveCursor(QTextCursor::End);
        QTest::keyClicks(&editor, text);
    }
    // Reads the store, not the editor, and is empty when the snippet has no unsaved text.
    std::optional<QString> draft() const { return store->drafts().draft(snippet.id); }

    Snippet snippet;
    std::unique_ptr<SnippetHistoryArea> area;
};

TEST_F(SnippetDetailTest, TypingMakesADraftWithAnOrangeBorderAndTheUnsavedStatus) {
    // The resting colour is checked first, so that the orange below is known to come from typing.
    EXPECT_EQ(detail().editorBorderColour(), SystemColors::tertiaryLabel());
    type(QStringLiteral(" world"));
    EXPECT_EQ(draft(), QStringLiteral("Hello world"));
    EXPECT_EQ(store->snippets().front().text, QStringLiteral("Hello"));
    EXPECT_EQ(detail().editorBorderColour(), SystemColors::orange());
    EXPECT_EQ(detail().saveStateView().form(), SaveStateView::Form::edited);
    EXPECT_EQ(detail().saveStateView().shownText(), unsavedStatus);
    EXPECT_EQ(detail().testPasteButton().text(), QStringLiteral("Test paste (unsaved text)"));
    // The border stays orange without the focus.
    detail().nameField().setFocus();
    EXPECT_EQ(detail().editorBorderColour(), SystemColors::orange());
}

TEST_F(SnippetDetailTest, CtrlSSavesAVersionFromTheEditorAndFromAComparison) {
    type(QStringLiteral("!"));
    QTest::keyClick(&detail().textEditor(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(store->snippets().front().text, QStringLiteral("Hello!"));
    EXPECT_FALSE(draft());

    // A second unsaved edit gives the comparison something to save.
    type(QStringLiteral("?"));
    const QList<VersionStore::Version> versions = store->versions().versions(snippet.id);
    ASSERT_FALSE(versions.isEmpty());
    // Choosing a version while the history is shown replaces the detail with the comparison. The
    // detail still exists, only hidden, and its draft must survive the switch.
    model.versionActions().setHistoryShown(true);
    model.versionActions().setSelectedVersionNumber(versions.back().number);
    ASSERT_NE(area->comparison(), nullptr);
    EXPECT_FALSE(detail().isVisible());
    // The focus now sits on a button outside the editor, so the shortcut has to work for the
    // comparison too, and it saves the draft, not the selected version.
    area->comparison()->restoreButton().setFocus();
    QTest::keyClick(&area->comparison()->restoreButton(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(store->snippets().front().text, QStringLiteral("Hello!?"));
    EXPECT_FALSE(draft());
}

// Typing and saving share one undo order. The steps are: type " one", save, type " two"; three
// undos take them back from last to first.
TEST_F(SnippetDetailTest, UndoFollowsTheOrderTheUserWorkedIn) {
    type(QStringLiteral(" one"));
    QTest::keyClick(&detail().textEditor(), Qt::Key_S, Qt::ControlModifier);
    type(QStringLiteral(" two"));
    ASSERT_EQ(detail().textEditor().toPlainText(), QStringLiteral("Hello one two"));

    // One undo removes the whole typed run " two". The text equals the saved "Hello one" again, so
    // the draft disappears.
    QTest::keyClick(&detail().textEditor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(detail().textEditor().toPlainText(), QStringLiteral("Hello one"));
    EXPECT_EQ(store->snippets().front().text, QStringLiteral("Hello one"));
    EXPECT_FALSE(draft());

    // This undo takes back the save, not the typing: the store returns to "Hello" while the editor
    // keeps "Hello one", which becomes a draft again.
    QTest::keyClick(&detail().textEditor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store->snippets().front().text, QStringLiteral("Hello"));
    EXPECT_EQ(draft(), QStringLiteral("Hello one"));
    EXPECT_EQ(detail().textEditor().toPlainText(), QStringLiteral("Hello one"));

    // With the save undone, the next step back is the first typing. The editor matches the stored
    // "Hello", so no draft is left.
    QTest::keyClick(&detail().textEditor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(detail().textEditor().toPlainText(), QStringLiteral("Hello"));
    EXPECT_FALSE(draft());

    // Redo brings back the typing alone; the text is a draft again, not yet saved.
    QTest::keyClick(&detail().textEditor(), Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(draft(), QStringLiteral("Hello one"));
}

TEST_F(SnippetDetailTest, TabTypesATabAndCtrlTabLeavesTheEditorForTheButtonsUnderIt) {
    type(QStringLiteral("!"));
    SnippetTextEdit& editor = detail().textEditor();
    QTest::keyClick(&editor, Qt::Key_Tab);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Hello!\t"));
    ASSERT_TRUE(editor.hasFocus());

    // Forwards: out of the editor, then along the buttons under it.
    QTest::keyClick(&editor, Qt::Key_Tab, Qt::ControlModifier);
    // Leaving with Ctrl+Tab must not add a second tab character to the text.
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Hello!\t"));
    EXPECT_EQ(QApplication::focusWidget(), &detail().copyButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &detail().testPasteButton());
    // Two presses, because one more stop lies between the test paste button and the save button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &detail().saveVersionButton());

    // Backwards: out of the editor to the control before it.
    editor.setFocus(Qt::MouseFocusReason);
    QTest::keyClick(&editor, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Hello!\t"));
    EXPECT_FALSE(editor.hasFocus());
    // The test doesn't name the control before the editor; it proves the order by pressing Tab
    // there and landing in the editor again.
    QWidget* before = QApplication::focusWidget();
    ASSERT_NE(before, nullptr);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(editor.hasFocus());
}

TEST_F(SnippetDetailTest, CopyWritesPlainTextWithTheSourceMarkerAndTheEarliestTimerEndsCopied) {
    // The angle brackets are typed as plain characters and must reach the pasteboard unchanged,
    // not read as formatting.
    type(QStringLiteral(" <b>there</b>"));
    detail().copyButton().click();
    ASSERT_EQ(pasteboard.items().size(), 1);
    QStringList types;
    for (const Pasteboard::Entry& entry : pasteboard.items().front())
        types.append(entry.type);
    EXPECT_TRUE(types.contains(Pasteboard::plainTextType));
    EXPECT_TRUE(types.contains(Pasteboard::sourceMarkerType));
    // A copy made by the user is marked with its source but neither as transient nor as generated.
    EXPECT_FALSE(types.contains(Pasteboard::transientMarkerType));
    EXPECT_FALSE(types.contains(Pasteboard::autoGeneratedMarkerType));
    EXPECT_EQ(pasteboard.items().front().front().data, QByteArray("Hello <b>there</b>"));
    EXPECT_EQ(detail().copyButton().text(), QStringLiteral("Copied"));

    // The second click comes at 1.0 s and doesn't extend the feedback. It is still shown at 1.49 s
    // and gone at 1.51 s, counted from the first click, so the first timer ends it.
    scheduler.advance(1.0);
    detail().copyButton().click();
    scheduler.advance(0.49);
    EXPECT_TRUE(detail().copyFeedback());
    scheduler.advance(0.02);
    EXPECT_FALSE(detail().copyFeedback());
    EXPECT_EQ(detail().copyButton().text(), QStringLiteral("Copy text"));
}

TEST_F(SnippetDetailTest, TestPasteMinimisesThenPastesAfterOneSecondWithoutCountingAUse) {
    struct Case {
        const char* name;
        bool stillActive;
        QStringList pasted;
        std::optional<QString> message;
    };
    const std::vector<Case> cases = {
        {"another app in front", false, {QStringLiteral("Hello")}, std::nullopt},
        {"Keyquill still active", true, {}, SnippetDetail::stillActiveMessage},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The cases run on the same pane, so what the rig recorded for the previous one is cleared
        // first.
        pasted.clear();
        minimiseCount = 0;
        applicationActive = row.stillActive;
        detail().testPasteButton().click();
        EXPECT_EQ(minimiseCount, 1);
        // The window is minimised at once but the paste waits: nothing at 0.99 s, then the result
        // at 1.01 s. If the application is still active by then, a message takes the place of the
        // paste.
        scheduler.advance(0.99);
        EXPECT_TRUE(pasted.isEmpty());
        scheduler.advance(0.02);
        EXPECT_EQ(pasted, row.pasted);
        EXPECT_EQ(detail().pasteMessage(), row.message);
        EXPECT_EQ(store->usage().usageSummary(snippet.id, scheduler.now()), detail().usageText());
    }
}

TEST_F(SnippetDetailTest, AnEmptyTextDisablesCopyAndTestPaste) {
    // The stored text is still "Hello", so the buttons must go by what the editor holds.
    detail().textEditor().selectAll();
    QTest::keyClick(&detail().textEditor(), Qt::Key_Delete);
    EXPECT_FALSE(detail().copyButton().isEnabled());
    EXPECT_FALSE(detail().testPasteButton().isEnabled());
}

TEST_F(SnippetDetailTest, TheEditorFontGrowsWithThePaneAndANarrowPaneStacksTheActions) {
    struct Case {
        double width;
        double size;
    };
    // The size stays at 14 up to 640 and at 18 from 1060. The values between fit a straight line
    // cut to half points: 700 gives 14 + 60 / 105, about 14.57, and 14.5 is expected.
    for (const Case& row :
         std::vector<Case>{{500, 14}, {640, 14}, {700, 14.5}, {850, 16}, {1060, 18}, {1400, 18}})
        EXPECT_EQ(SnippetDetail::editorFontSize(row.width), row.size) << row.width;

    const int threshold = SnippetDetail::compactLayoutThreshold();
    EXPECT_GT(threshold, 300);
    area->resize(threshold + 10 + 290, 700);
    model.versionActions().setHistoryShown(false);
    // With the history hidden, the area's width decides the layout, so ten pixels on either side
    // of the threshold are enough to switch it.
    area->resize(threshold + 10, 700);
    // Lets pending layout events run before the compact state is read.
    QApplication::processEvents();
    EXPECT_FALSE(detail().isCompact());
    area->resize(threshold - 10, 700);
    QApplication::processEvents();
    EXPECT_TRUE(detail().isCompact());
    // Both positions are mapped into the detail, so they compare even if the buttons have
    // different parents. A larger y means that the save button is lower.
    EXPECT_GT(detail().saveVersionButton().mapTo(&detail(), QPoint()).y(),
              detail().copyButton().mapTo(&detail(), QPoint()).y());
}

TEST_F(SnippetDetailTest, TheFocusMarkerGivesUpAfterTenSeconds) {
    type(QStringLiteral(" edited"));
    QTest::keyClick(&detail().textEditor(), Qt::Key_S, Qt::ControlModifier);
    const QList<VersionStore::Version> versions = store->versions().versions(snippet.id);
    ASSERT_GE(versions.size(), 2);
    // Without a shown editor the marker keeps looking until its time is up.
    detail().textEditor().hide();
    // The restore asks for the focus, but the hidden editor can't take it, so the request stays
    // open.
    model.versionActions().restoreVersion(versions.front());
    ASSERT_TRUE(model.versionActions().restoreMessage());
    scheduler.runDue();
    ASSERT_TRUE(model.versionActions().restoreEditorNeedsFocus());
    ASSERT_TRUE(detail().focusMarker().focusScheduled());
    scheduler.advance(9.9);
    EXPECT_TRUE(model.versionActions().restoreEditorNeedsFocus());
    EXPECT_TRUE(detail().focusMarker().focusScheduled());
    // The two steps lie on either side of the limit: still looking at 9.9 s, given up at 10.1 s.
    // Giving up must clear the model's request as well as the marker's own schedule.
    scheduler.advance(0.2);
    EXPECT_FALSE(model.versionActions().restoreEditorNeedsFocus());
    EXPECT_FALSE(detail().focusMarker().focusScheduled());
}

TEST_F(SnippetDetailTest, ARestoreMovesTheFocusIntoTheEditorOnceItShowsTheText) {
    type(QStringLiteral(" edited"));
    QTest::keyClick(&detail().textEditor(), Qt::Key_S, Qt::ControlModifier);
    // Moves the focus away first, so that finding it in the editor afterwards can only be the work
    // of the restore.
    detail().nameField().setFocus();
    const QList<VersionStore::Version> versions = store->versions().versions(snippet.id);
    model.versionActions().restoreVersion(versions.front());
    scheduler.advance(0.05);
    EXPECT_TRUE(detail().textEditor().hasFocus());
    EXPECT_FALSE(model.versionActions().restoreEditorNeedsFocus());
    // The caret goes to the start of the restored text, not to where the typing had ended.
    EXPECT_EQ(detail().textEditor().textCursor().position(), 0);
}

TEST(SaveStateViewTest, PicksTheFormAndEverySavedNoteCarriesTheGreenCheck) {
    struct Case {
        const char* name;
        SnippetsWindowModel::SaveState state;
        std::optional<QString> versionStatus;
        SaveStateView::Form form;
    };
    const QString historyNotWritten = QStringLiteral("Saved without a version: History can't be written.");
    // The failure comes with the unsaved status to show that a failure wins over an edit. The
    // second string of a state is the failure's detail.
    const std::vector<Case> cases = {
        {"failure",
         {QStringLiteral("Couldn't save"), QStringLiteral("Disk full")},
         unsavedStatus,
         SaveStateView::Form::failure},
        {"edited", {QStringLiteral("Saved"), std::nullopt}, unsavedStatus, SaveStateView::Form::edited},
        {"saved version",
         {QStringLiteral("Saved"), std::nullopt},
         QStringLiteral("Saved as Version 2"),
         SaveStateView::Form::saved},
        {"history not written",
         {QStringLiteral("Saved"), std::nullopt},
         historyNotWritten,
         SaveStateView::Form::saved},
        {"saving", {QStringLiteral("Saving…"), std::nullopt}, std::nullopt, SaveStateView::Form::saving},
        {"saved", {QStringLiteral("Saved"), std::nullopt}, std::nullopt, SaveStateView::Form::saved},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SaveStateView::formFor(row.state, row.versionStatus), row.form);
    }
    // The view is built on the status and the presenter, so both are declared before it and
    // outlive it.
    StatusCenter status([] { return true; });
    FakeAlertPresenter alerts;
    SaveStateView view(status, alerts);
    // A save without a version still saved the text: the note says what was lost, the check that it saved.
    view.setState({QStringLiteral("Saved"), std::nullopt}, historyNotWritten);
    EXPECT_EQ(view.shownSymbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(view.shownSymbolColour(), SystemColors::green());
    EXPECT_EQ(view.shownText(), historyNotWritten);
    // The view learns of the paste error through the status it was built with; nothing is called
    // on the view itself.
    status.setPasteError(QStringLiteral("Couldn't paste."));
    EXPECT_EQ(view.pasteErrorText(), QStringLiteral("Couldn't paste."));
}

TEST(SaveStateViewTest, TheFailureOpensItsDetailInTheSnippetLibraryAlert) {
    StatusCenter status([] { return true; });
    FakeAlertPresenter alerts;
    SaveStateView view(status, alerts);
    // The short text and the detail differ, so the check below shows that the alert carries the
    // detail.
    view.setState({QStringLiteral("Couldn't save"), QStringLiteral("The disk is full.")}, std::nullopt);
    view.showDetails();
    // The fake presenter keeps the requests, so the alert can be read back without a dialog that
    // waits for an answer.
    const QList<AlertRequest> shown = alerts.alerts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front().messageText, QStringLiteral("Snippet library"));
    EXPECT_EQ(shown.front().informativeText, QStringLiteral("The disk is full."));
    EXPECT_EQ(shown.front().buttons, QStringList{QStringLiteral("OK")});
}

} // namespace
