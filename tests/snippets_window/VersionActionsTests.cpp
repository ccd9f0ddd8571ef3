/*
 * Checks what saving, reverting, restoring and deleting versions do to a snippet's text, draft,
 * history, undo stack and messages. The largest test is a table of scenarios: run plays the steps
 * of each on a fresh rig and compares the state after every step, in memory and, unless writes are
 * failing, on disk. The other tests take up timing, alerts, unwritable files, status texts and the
 * choices for unsaved drafts. Actions go through the model and mostly concern the selected
 * snippet, so a snippet is selected before anything is saved. Time and file failures are under the
 * test's control.
 */
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/UndoManager.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/snippets_window/SnippetsWindowRig.h"
#include "tests/support/QStringPrinting.h"

#include <QDir>
#include <QWidget>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Model = SnippetsWindowModel;
using Operation = FailingFileOperations::Operation;

// One snippet, "Greeting" with the text t0, selected in the Snippets window.
class GreetingRig : public SnippetsWindowRig {
public:
    // The base class has already opened the window here, so the model can take the selection at
    // once.
    GreetingRig() : greeting(add(QStringLiteral("Greeting"), QStringLiteral("t0"))) {
        model().list().setSelectedID(greeting.id);
    }

    void edit(const QString& text) { type(greeting.id, text); }
    void editAndSave(const QString& text) {
        edit(text);
        // saveVersion takes no id: it saves the selected snippet, which is why the constructor
        // selects Greeting.
        model().versionActions().saveVersion();
    }
    // Versions 1 (automatic, t0) to 5 (t4), with t4 saved.
    void fillHistory() {
        // The first edit makes version 1 out of the saved t0, and every save adds one more: t1
        // becomes 2, t2 becomes 3, t3 becomes 4 and t4 becomes 5.
        for (const char* text : {"t1", "t2", "t3", "t4"})
            editAndSave(QString::fromLatin1(text));
    }
    void restore(qint64 number) {
        // The version is looked up afresh, so its text is what History holds now. If the number is
        // missing, the assertion leaves this helper without restoring anything, and the calling
        // step goes on.
        const std::optional<VersionStore::Version> version = this->version(greeting.id, number);
        ASSERT_TRUE(version.has_value()) << number;
        model().versionActions().restoreVersion(*version);
    }
    // The rename is what fails, so the named file keeps its old contents. ENOSPC gives the "No
    // space left on device." text that a scenario expects. The failure lasts until clearFailures.
    void failWrites(const QString& fileName) { files.fail(Operation::Rename, ENOSPC, fileName); }

    // The snippet as it was when added: its text stays t0 whatever is saved later. Use it for the
    // id, and ask snippet(greeting.id) for the present text.
    const Snippet greeting;
};

// Inside this namespace the fixture hides the program's class of the same name, so the tests write
// ::VersionActions when they mean the latter.
class VersionActions : public testing::Test, protected GreetingRig {};

// The state after one step. The scenarios fill it by position, so the order of the fields matters.
// Fields left out mean no banner, an empty undo name, no error and a check of the files.
struct Expected {
    QString text;
    std::optional<QString> draft;
    QList<qint64> numbers;
    std::optional<QString> banner = std::nullopt;
    QString undoName = QString();
    std::optional<QString> lastError = std::nullopt;
    // Writes fail in this step, so the files keep what they had.
    bool onDisk = true;
};

// A step works on what the steps before it left behind, so its expectations hold only in that
// order.
struct Step {
    const char* what;
    std::function<void(GreetingRig&)> act;
    Expected expected;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// Gives the scenario a rig of its own, so no history or undo step leaks from one scenario into the
// next. The checks don't stop the run: after a failed one the later steps still play, and their
// failures may only follow from the first.
void run(const Scenario& scenario) {
    GreetingRig rig;
    for (const Step& step : scenario.steps) {
        SCOPED_TRACE(std::string(scenario.name) + ": " + step.what);
        step.act(rig);
        const Expected& expected = step.expected;
        const QUuid id = rig.greeting.id;
        EXPECT_EQ(rig.snippet(id).text, expected.text);
        EXPECT_EQ(rig.store().drafts().draft(id), expected.draft);
        EXPECT_EQ(rig.numbers(id), expected.numbers);
        EXPECT_EQ(rig.model().versionActions().restoreMessage(), expected.banner);
        EXPECT_EQ(rig.undo().undoActionName(), expected.undoName);
        EXPECT_EQ(rig.library.board.lastError(), expected.lastError);
        if (expected.onDisk) {
            // Memory is compared first, then pending saves are forced out, since the files may
            // still hold the state from before the step.
            rig.store().flushPendingSave();
            EXPECT_EQ(rig.onDisk(id),
                      (SnippetsWindowRig::OnDisk{expected.text, expected.draft, expected.numbers}));
        }
    }
}

const QString saveVersion = QStringLiteral("Save Version");
const QString restoreVersion = QStringLiteral("Restore Version");

// The banner after a restore: first the version brought back, then the version that now holds the
// replaced text. For example, restored(2, 3) reads "Restored Version 2. Your earlier text is saved
// as Version 3 in History."
QString restored(int version, int earlier) {
    return QStringLiteral("Restored Version %1. Your earlier text is saved as Version %2 in History.")
        .arg(version)
        .arg(earlier);
}

// The scenarios share a few rules. History keeps five versions per snippet, numbers go on rising
// after a deletion, and a restore first makes sure that the text it replaces is held by some
// version. Undoing a save takes its version away again, while undoing a restore leaves the version
// made for it in History.
TEST(VersionActionScenarios, SaveRevertRestoreAndDeleteOlderVersionsWithTheirUndo) {
    // A step below captures this by reference, so it has to be declared before the scenarios and
    // live until they have run.
    const auto fill = [](GreetingRig& rig) { rig.fillHistory(); };

    const std::vector<Scenario> scenarios = {
        {"save at five versions",
         {
             {"first edit", [](GreetingRig& rig) { rig.edit("t1"); }, {"t0", "t1", {1}}},
             {"save",
              [](GreetingRig& rig) { rig.model().versionActions().saveVersion(); },
              {"t1", std::nullopt, {1, 2}, std::nullopt, saveVersion}},
             {"three more",
              [](GreetingRig& rig) {
                  // Versions 1 to 5 now hold t0 to t4, and History is full. The edit to t5 adds no
                  // version, but saving it makes version 6 and drops version 1. Undo swaps the two
                  // back, and redo uses the number 6 again.
                  for (const char* text : {"t2", "t3", "t4"})
                      rig.editAndSave(text);
              },
              {"t4", std::nullopt, {1, 2, 3, 4, 5}, std::nullopt, saveVersion}},
             {"edit",
              [](GreetingRig& rig) { rig.edit("t5"); },
              {"t4", "t5", {1, 2, 3, 4, 5}, std::nullopt, saveVersion}},
             {"save drops the oldest",
              [](GreetingRig& rig) { rig.model().versionActions().saveVersion(); },
              {"t5", std::nullopt, {2, 3, 4, 5, 6}, std::nullopt, saveVersion}},
             {"undo brings text, draft and the dropped version back",
              [](GreetingRig& rig) { rig.undo().undo(); },
              {"t4", "t5", {1, 2, 3, 4, 5}, std::nullopt, saveVersion}},
             {"redo",
              [](GreetingRig& rig) { rig.undo().redo(); },
              {"t5", std::nullopt, {2, 3, 4, 5, 6}, std::nullopt, saveVersion}},
         }},
        {"revert",
         {
             {"edit", [](GreetingRig& rig) { rig.edit("unsaved"); }, {"t0", "unsaved", {1}}},
             {"revert",
              [](GreetingRig& rig) { rig.model().versionActions().revertDraft(); },
              {"t0", std::nullopt, {1}, std::nullopt, "Revert"}},
             {"undo brings the draft back",
              [](GreetingRig& rig) { rig.undo().undo(); },
              {"t0", "unsaved", {1}}},
             {"redo",
              [](GreetingRig& rig) { rig.undo().redo(); },
              {"t0", std::nullopt, {1}, std::nullopt, "Revert"}},
         }},
        {"restore without a draft",
         {
             {"two saves",
              [](GreetingRig& rig) {
                  // Versions 1, 2 and 3 end up holding t0, t1 and t2. Restoring 2 replaces t2,
                  // which version 3 already holds, so no version is added and the banner names 3.
                  // A redo of the restore brings the text back but not the banner.
                  rig.editAndSave("t1");
                  rig.editAndSave("t2");
              },
              {"t2", std::nullopt, {1, 2, 3}, std::nullopt, saveVersion}},
             {"restore 2 keeps the saved text as the version that holds it",
              [](GreetingRig& rig) { rig.restore(2); },
              {"t1", std::nullopt, {1, 2, 3}, restored(2, 3), restoreVersion}},
             {"undo",
              [](GreetingRig& rig) { rig.undo().undo(); },
              {"t2", std::nullopt, {1, 2, 3}, std::nullopt, saveVersion}},
             {"redo",
              [](GreetingRig& rig) { rig.undo().redo(); },
              {"t1", std::nullopt, {1, 2, 3}, std::nullopt, restoreVersion}},
         }},
        {"restore with a draft",
         {
             {"save and edit",
              [](GreetingRig& rig) {
                  rig.editAndSave("t1");
                  // This draft is in no version yet, so restoring version 1 first keeps it as
                  // version 3. Undo returns both t1 and the draft, and version 3 stays.
                  rig.edit("unsaved");
              },
              {"t1", "unsaved", {1, 2}, std::nullopt, saveVersion}},
             {"restore 1 keeps the draft as a version",
              [](GreetingRig& rig) { rig.restore(1); },
              {"t0", std::nullopt, {1, 2, 3}, restored(1, 3), restoreVersion}},
             {"undo brings the saved text and the draft back",
              [](GreetingRig& rig) { rig.undo().undo(); },
              {"t1", "unsaved", {1, 2, 3}, std::nullopt, saveVersion}},
         }},
        {"restore with a full history",
         {
             {"five versions and a draft",
              [&](GreetingRig& rig) {
                  // With five versions and a draft to keep, the restore needs a sixth place. The
                  // oldest is version 1, the very one being restored, so version 2 is dropped
                  // instead. Undo brings back the text and the draft but not version 2.
                  fill(rig);
                  rig.edit("unsaved");
              },
              {"t4", "unsaved", {1, 2, 3, 4, 5}, std::nullopt, saveVersion}},
             {"restore the oldest: the next oldest makes room",
              [](GreetingRig& rig) { rig.restore(1); },
              {"t0", std::nullopt, {1, 3, 4, 5, 6}, restored(1, 6), restoreVersion}},
             {"undo",
              [](GreetingRig& rig) { rig.undo().undo(); },
              {"t4", "unsaved", {1, 3, 4, 5, 6}, std::nullopt, saveVersion}},
         }},
        {"undo of a restore after Clear All History",
         {
             {"restore 2",
              [](GreetingRig& rig) {
                  rig.editAndSave("t1");
                  rig.editAndSave("t2");
                  // The text is now t1, and t2 is what undo must bring back. After the clearing
                  // neither is in History, so undo first keeps t1 as version 4, and redo then
                  // keeps t2 as version 5.
                  rig.restore(2);
              },
              {"t1", std::nullopt, {1, 2, 3}, restored(2, 3), restoreVersion}},
             {"clear all history",
              [](GreetingRig& rig) { rig.store().versions().clearAll({&rig.undo()}); },
              {"t1", std::nullopt, {}, restored(2, 3), restoreVersion}},
             {"undo keeps the restored text first",
              [](GreetingRig& rig) { rig.undo().undo(); },
              {"t2", std::nullopt, {4}, std::nullopt, saveVersion}},
             {"redo keeps the text it replaces",
              [](GreetingRig& rig) { rig.undo().redo(); },
              {"t1", std::nullopt, {4, 5}, std::nullopt, restoreVersion}},
         }},
        {"undo of a restore after Clear All History when History can't be written",
         {
             {"restore 2 and clear all history",
              [](GreetingRig& rig) {
                  rig.editAndSave("t1");
                  rig.editAndSave("t2");
                  rig.restore(2);
                  // Clearing leaves the restore on top of the undo stack and its banner in place,
                  // as the undo name and message expected below show.
                  rig.store().versions().clearAll({&rig.undo()});
              },
              {"t1", std::nullopt, {}, restored(2, 3), restoreVersion}},
             {"undo fails and says so",
              [](GreetingRig& rig) {
                  // Undo has to keep t1 in History before it may replace it. That write fails, so
                  // the text stays t1 and the error says why. The restore still leaves the undo
                  // stack, so Save Version is on top, and version 4 is there in memory only, which
                  // is why the files aren't compared.
                  rig.failWrites("versions.json");
                  rig.undo().undo();
              },
              {"t1",
               std::nullopt,
               {4},
               std::nullopt,
               saveVersion,
               "Couldn't undo Restore Version: your text couldn't be saved in History.",
               false}},
         }},
        {"delete older versions",
         {
             {"three versions",
              [](GreetingRig& rig) {
                  // Versions 1 to 3 hold t0 to t2. Deleting with 3 as the limit keeps version 3
                  // itself, and the saved text isn't touched.
                  rig.editAndSave("t1");
                  rig.editAndSave("t2");
              },
              {"t2", std::nullopt, {1, 2, 3}, std::nullopt, saveVersion}},
             {"delete older than 3",
              [](GreetingRig& rig) { rig.model().versionActions().deleteOlderVersions(rig.greeting.id, 3); },
              {"t2", std::nullopt, {3}, std::nullopt, "Delete Older Versions"}},
             {"undo",
              [](GreetingRig& rig) { rig.undo().undo(); },
              {"t2", std::nullopt, {1, 2, 3}, std::nullopt, saveVersion}},
             {"redo",
              [](GreetingRig& rig) { rig.undo().redo(); },
              {"t2", std::nullopt, {3}, std::nullopt, "Delete Older Versions"}},
         }},
        {"restore when the library can't be written",
         {
             {"three versions",
              [](GreetingRig& rig) {
                  rig.editAndSave("t1");
                  rig.editAndSave("t2");
              },
              {"t2", std::nullopt, {1, 2, 3}, std::nullopt, saveVersion}},
             {"rename while the library can't be written, then restore",
              [](GreetingRig& rig) {
                  rig.failWrites("snippets.json");
                  // The renamed copy keeps the edited text, so applyEdit changes the label without
                  // making a draft. With that change unable to reach the disk, the restore is
                  // refused: t2 stays, no banner appears and no undo step is added.
                  Snippet renamed = rig.edited(rig.greeting.id);
                  renamed.label = "Welcome";
                  rig.model().applyEdit(renamed);
                  rig.restore(2);
              },
              {"t2", std::nullopt, {1, 2, 3}, std::nullopt, saveVersion, "No space left on device.", false}},
         }},
    };
    for (const Scenario& scenario : scenarios)
        run(scenario);
}

TEST_F(VersionActions, TheRestoreBannerHighlightsForTwoSecondsAndEndsWithOtherUndoActivity) {
    editAndSave("t1");
    editAndSave("t2");
    // Version 2 holds t1, and the replaced t2 is version 3, so the announcement carries the same
    // text as the banner.
    restore(2);
    EXPECT_EQ(model().versionActions().highlightedRestoreVersionNumber(), 2);
    EXPECT_TRUE(model().versionActions().restoreEditorNeedsFocus());
    EXPECT_EQ(window->announcements.last(), restored(2, 3));
    EXPECT_EQ(model().versionActions().versionFooterStatus(snippet(greeting.id)),
              QStringLiteral("Saved \u00b7 Version 2"));
    // The scheduler's clock moves only when told to. At 1.9 seconds the highlight is still there;
    // the further 0.1 makes the full two seconds and ends it, while the banner stays.
    library.scheduler.advance(1.9);
    EXPECT_EQ(model().versionActions().highlightedRestoreVersionNumber(), 2);
    library.scheduler.advance(0.1);
    EXPECT_EQ(model().versionActions().highlightedRestoreVersionNumber(), std::nullopt);
    EXPECT_TRUE(model().versionActions().restoreMessage().has_value());

    // Another group closed with the restore still on top keeps the banner; a new action on top ends it.
    undo().beginUndoGrouping();
    undo().endUndoGrouping();
    EXPECT_TRUE(model().versionActions().restoreMessage().has_value());
    undo().registerUndo(static_cast<const void*>(this), [] {});
    EXPECT_FALSE(model().versionActions().restoreMessage().has_value());
    // The footer doesn't depend on the banner: the saved text is still t1, which version 2 holds.
    EXPECT_EQ(model().versionActions().versionFooterStatus(snippet(greeting.id)),
              QStringLiteral("Saved \u00b7 Version 2"));
}

TEST_F(VersionActions, TheBannersUndoButtonUndoesOnlyARestoreOnTop) {
    editAndSave("t1");
    restore(1);
    ASSERT_TRUE(model().versionActions().restoreMessage().has_value());
    // The restore is the newest undo step here, so the button undoes it: t1 returns, the banner
    // goes and the save is on top again.
    model().versionActions().undoRestore();
    EXPECT_EQ(snippet(greeting.id).text, QStringLiteral("t1"));
    EXPECT_FALSE(model().versionActions().restoreMessage().has_value());
    EXPECT_EQ(undo().undoActionName(), saveVersion);

    restore(1);
    edit("typed after the restore");
    // The editor's typing joins the window's undo manager.
    undo().registerUndo(static_cast<const void*>(this), [] {});
    EXPECT_FALSE(model().versionActions().restoreMessage().has_value());
    // The empty action registered above now lies on top of the restore. The button must not undo
    // that action in its place, so nothing happens and the saved text stays t0.
    model().versionActions().undoRestore();
    EXPECT_EQ(snippet(greeting.id).text, QStringLiteral("t0"));
}

TEST_F(VersionActions, RestoreDoesNothingForTheSavedTextOrAVersionNoLongerInHistory) {
    editAndSave("t1");
    // Version 2 holds t1, which is also the saved text, so restoring it has nothing to change.
    const VersionStore::Version saved = *version(greeting.id, 2);
    model().versionActions().restoreVersion(saved);
    EXPECT_FALSE(model().versionActions().restoreMessage().has_value());
    VersionStore::Version gone = *version(greeting.id, 1);
    // The number 1 is still in History but the text no longer matches, so a known number alone
    // isn't enough for a restore.
    gone.text = QStringLiteral("changed since");
    model().versionActions().restoreVersion(gone);
    EXPECT_EQ(snippet(greeting.id).text, QStringLiteral("t1"));
    // Save Version is still on top, so neither call added an undo step.
    EXPECT_EQ(undo().undoActionName(), saveVersion);
}

TEST_F(VersionActions, RevertAsksFirstAndOnlyTheRevertButtonDiscards) {
    edit("unsaved");
    // Without a parent window there is nowhere to show the alert, so nothing is asked and the
    // draft stays.
    model().versionActions().revert(nullptr);
    EXPECT_TRUE(window->alerts.shown.isEmpty());
    QWidget sheetParent;
    model().versionActions().revert(&sheetParent);
    ASSERT_EQ(window->alerts.shown.size(), 1);
    // This refers into the list of shown alerts, to which the second revert below adds, so it must
    // not be used after that call.
    const AlertRequest& alert = window->alerts.shown.front().alert;
    EXPECT_EQ(alert, ::VersionActions::discardChangesAlert());
    EXPECT_EQ(alert.messageText, QStringLiteral("Discard unsaved changes?"));
    EXPECT_EQ(alert.informativeText,
              QStringLiteral("Revert returns to the saved text. Undo brings your unsaved changes back."));
    EXPECT_EQ(alert.buttons, (QStringList{"Cancel", "Revert"}));
    EXPECT_EQ(alert.escapeButton, 0);
    // Escape means Cancel, and no button is the default, so discarding takes a deliberate choice.
    EXPECT_EQ(alert.defaultButton, std::nullopt);
    // Button 0 is Cancel: the draft survives.
    window->alerts.shown.front().answer(0);
    EXPECT_EQ(store().drafts().draft(greeting.id), QStringLiteral("unsaved"));
    // Asking again adds a second alert to the list, which is why the answer goes to the last one
    // and not to the front.
    model().versionActions().revert(&sheetParent);
    window->alerts.shown.last().answer(::VersionActions::discardChangesRevertButton);
    EXPECT_EQ(store().drafts().draft(greeting.id), std::nullopt);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Revert"));
}

TEST_F(VersionActions, SaveVersionWithoutAWritableHistorySavesTheTextAndSaysSo) {
    // A separate rig, because the history file has to be spoilt before its library is opened
    // again.
    SnippetsWindowRig unreadable;
    // A history file that cannot be read leaves the history unwritable for the session.
    ASSERT_TRUE(QDir(unreadable.library.folder.path()).mkdir(QStringLiteral("versions.json")));
    // Opening again makes the library meet a folder where it expects the history file. The window
    // is then rebuilt, since the old model was made over the library as it was before.
    unreadable.library.open();
    unreadable.openWindow();
    const Snippet snippet = unreadable.add(QStringLiteral("Note"), QStringLiteral("old"));
    // The rest proves nothing if History can be written after all, so the test stops here in that
    // case.
    ASSERT_FALSE(unreadable.store().versions().writable());
    unreadable.model().list().setSelectedID(snippet.id);
    unreadable.type(snippet.id, QStringLiteral("new"));
    // The text is saved even though no version can be made, and the footer tells the user about
    // the missing version.
    unreadable.model().versionActions().saveVersion();
    EXPECT_EQ(unreadable.snippet(snippet.id).text, QStringLiteral("new"));
    EXPECT_EQ(unreadable.model().versionActions().versionFooterStatus(unreadable.snippet(snippet.id)),
              QStringLiteral("Saved without a version: History can't be written."));
}

TEST_F(VersionActions, TheStatusRowNamesDraftsImportsAndTheSavedVersion) {
    struct Case {
        const char* name;
        std::function<void(GreetingRig&)> act;
        std::optional<QString> status;
        bool canSave;
    };
    // The rows run in order on one rig, so each starts from the state the row before left. The
    // first has no version because version 1 comes with the first edit; the third saves the draft
    // of the second. In the last row the note takes the place of the import text, and saving stays
    // possible because the draft is still there.
    const std::vector<Case> cases = {
        {"saved, no version", [](GreetingRig&) {}, "Saved", false},
        {"a draft", [](GreetingRig& rig) { rig.edit("t1"); },
         u"Unsaved changes \u00b7 the shortcut pastes the saved text"_qs, true},
        {"saved as version 2", [](GreetingRig& rig) { rig.model().versionActions().saveVersion(); },
         u"Saved \u00b7 Version 2"_qs, false},
        {"a draft from an imported version",
         [](GreetingRig& rig) {
             rig.edit("imported");
             // The footer repeats the number given here, 7, although History holds only versions 1
             // and 2.
             rig.store().drafts().setImportedVersion(7, rig.greeting.id);
         },
         "Imported text saved as Version 7. Your unsaved changes are still here.", true},
        {"a publication note",
         [](GreetingRig& rig) { rig.store().setPublicationNote(rig.greeting.id, QStringLiteral("A note.")); },
         "A note.", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.act(*this);
        // The footer is asked for with the snippet as saved, not as edited, and finds the draft by
        // itself.
        const ::VersionActions::VersionFooter footer =
            model().versionActions().versionFooter(snippet(greeting.id));
        EXPECT_EQ(footer, (::VersionActions::VersionFooter{row.status, row.canSave}));
    }
}

TEST(VersionTexts, TextCountsSplitAtEveryLineBreakAndCountUserPerceivedCharacters) {
    struct Case {
        QString text;
        QString counts;
    };
    // Lines are the breaks plus one, except that an empty text has none. A carriage return with
    // its line feed is one break and one character, so "a\r\nb" has 2 lines and 3 characters.
    // U+2028 and U+0085 break lines too. In the last row a letter with its combining accent counts
    // as one character, and so does an emoji with its skin tone, which makes 2.
    const std::vector<Case> cases = {
        {"", u"0 lines \u00b7 0 characters"_qs},
        {"a", u"1 line \u00b7 1 character"_qs},
        {"a\n", u"2 lines \u00b7 2 characters"_qs},
        {"a\nb", u"2 lines \u00b7 3 characters"_qs},
        {"a\r\nb", u"2 lines \u00b7 3 characters"_qs},
        {u"a\u2028b\u0085c"_qs, u"3 lines \u00b7 5 characters"_qs},
        {u"e\u0301\U0001F44D\U0001F3FD"_qs, u"1 line \u00b7 2 characters"_qs},
    };
    for (const Case& row : cases)
        EXPECT_EQ(Model::textCountsLine(row.text), row.counts) << row.text.toStdString();
}

TEST(VersionTexts, TheSaveStateLineJoinsDistinctProblems) {
    struct Case {
        bool readOnly;
        std::optional<QString> saveError;
        std::optional<QString> problem;
        bool saving;
        Model::SaveState state;
    };
    // A failed save decides the headline even when there is another problem, and the details then
    // hold both, with a blank line between them. Equal texts appear once: "Full." twice gives
    // "Full.". Read-only counts as a failed save and brings its own explanation, without any error
    // being passed in.
    const std::vector<Case> cases = {
        {false, std::nullopt, std::nullopt, false, {"Saved automatically", std::nullopt}},
        {false, std::nullopt, std::nullopt, true, {u"Saving\u2026"_qs, std::nullopt}},
        {false,
         std::nullopt,
         "Broken.",
         false,
         {u"Library needs attention \u2014 click for details"_qs, "Broken."}},
        {false, "Full.", "Full.", false, {u"Couldn't save \u2014 click for details"_qs, "Full."}},
        {false,
         "Full.",
         "Broken.",
         false,
         {u"Couldn't save \u2014 click for details"_qs, "Full.\n\nBroken."}},
        {true,
         std::nullopt,
         std::nullopt,
         false,
         {u"Couldn't save \u2014 click for details"_qs,
          "Saving is disabled because the snippet library couldn't be loaded."}},
    };
    for (const Case& row : cases)
        EXPECT_EQ(Model::saveState(row.readOnly, row.saveError, row.problem, row.saving), row.state);
}

// Two snippets with unsaved drafts, the first of them selected. The members first and second keep
// the values from when they were added, so their texts stay "one" and "two".
class UnsavedDrafts : public testing::Test, protected SnippetsWindowRig {
protected:
    UnsavedDrafts() {
        first = add(QStringLiteral("First"), QStringLiteral("one"));
        // The empty label makes the program fall back on "Untitled snippet" wherever it names this
        // one.
        second = add(QString(), QStringLiteral("two"));
        model().list().setSelectedID(first.id);
        type(first.id, QStringLiteral("one, edited"));
        // The second snippet isn't selected: applyEdit finds its target by the id in the snippet
        // it is given.
        type(second.id, QStringLiteral("two, edited"));
        // Puts the saved texts and both drafts on disk, so that the tests with failing writes know
        // what the files hold beforehand.
        store().flushPendingSave();
    }
    Snippet first;
    Snippet second;
};

TEST_F(UnsavedDrafts, SaveAllSavesEveryDraftAsOneUndoStep) {
    EXPECT_EQ(Model::unsavedChangesMessage(store().snippetsWithDrafts()),
              QStringLiteral("2 snippets have unsaved changes."));
    EXPECT_EQ(Model::unsavedChangesMessage({first}), QStringLiteral("1 snippet has unsaved changes."));
    EXPECT_EQ(model().unsavedSnippetNames(), (QStringList{"First", "Untitled snippet"}));
    // Cancel answers false, meaning the window should stay open, and leaves the drafts for the
    // next choice to save.
    EXPECT_FALSE(model().resolveUnsaved(Model::UnsavedChoice::cancel));
    EXPECT_TRUE(model().resolveUnsaved(Model::UnsavedChoice::saveAll));
    EXPECT_EQ(snippet(first.id).text, QStringLiteral("one, edited"));
    EXPECT_EQ(snippet(second.id).text, QStringLiteral("two, edited"));
    // Version 1 holds "one" from before the edit, and version 2 the text just saved.
    EXPECT_EQ(numbers(first.id), (QList<qint64>{1, 2}));
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Save All"));
    undo().undo();
    EXPECT_EQ(snippet(first.id).text, QStringLiteral("one"));
    EXPECT_EQ(store().drafts().draft(second.id), QStringLiteral("two, edited"));
    // One undo took back both snippets and emptied the stack, so the two saves made a single step.
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(UnsavedDrafts, AFailingWriteKeepsTheWindowOpenWithTheExactMessageAndTheDraftsOnDisk) {
    // Only the library file fails here. The drafts must stay on disk until the texts are safely
    // written, or the edits would be lost with the failed save.
    files.fail(Operation::Rename, ENOSPC, QStringLiteral("snippets.json"));
    EXPECT_FALSE(model().resolveUnsaved(Model::UnsavedChoice::saveAll));
    EXPECT_EQ(library.board.lastError(), QStringLiteral("Couldn't save: First, Untitled snippet."));
    EXPECT_EQ(onDisk(first.id).draft, QStringLiteral("one, edited"));
    EXPECT_EQ(onDisk(second.id).draft, QStringLiteral("two, edited"));
    EXPECT_EQ(onDisk(first.id).text, QStringLiteral("one"));

    files.clearFailures();
    undo().undo();
    // With writes working again, this brings the files up to date before the second half makes the
    // drafts file fail.
    store().flushPendingSave();
    files.fail(Operation::Rename, ENOSPC, QStringLiteral("drafts.json"));
    // A new edit gives keepDrafts something that isn't on disk yet. Its write fails, so the file
    // still holds the earlier "one, edited".
    type(first.id, QStringLiteral("one, edited again"));
    EXPECT_FALSE(model().resolveUnsaved(Model::UnsavedChoice::keepDrafts));
    EXPECT_EQ(library.board.lastError(), QStringLiteral("Couldn't keep drafts: No space left on device."));
    EXPECT_EQ(onDisk(first.id).draft, QStringLiteral("one, edited"));
    EXPECT_EQ(onDisk(second.id).draft, QStringLiteral("two, edited"));

    files.clearFailures();
    // The same choice succeeds once the file can be written, so the failed attempt had not lost
    // the newer draft.
    EXPECT_TRUE(model().resolveUnsaved(Model::UnsavedChoice::keepDrafts));
    EXPECT_EQ(onDisk(first.id).draft, QStringLiteral("one, edited again"));
}

} // namespace
