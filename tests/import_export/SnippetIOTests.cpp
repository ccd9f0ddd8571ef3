/*
 * Drives import and export through a SnippetIORig and checks what the user would meet: alerts, the
 * export message, the preview window and the undo step. An import runs from beginImport through
 * the preview's button or confirmImport, and ends with an undo step on the Snippets window's
 * manager or with one kept pending until that window exists. Tables of cases build a new rig for
 * each row, so counters, alerts and library start afresh. Time is moved by hand on the fixture's
 * scheduler, which lets the message's lifetime be checked to the millisecond without waiting.
 */
#include "import_export/ImportSelection.h"
#include "import_export/ImportSheet.h"
#include "import_export/ImportWindow.h"
#include "library/SnippetStore.h"
#include "tests/import_export/ImportFiles.h"
#include "tests/import_export/SnippetIORig.h"
#include "tests/support/WaitUntil.h"
#include "transfer/ImportReader.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The numbers 1 and 2 differ from the fixture's kept snippet 9, so importing both there adds two
// entries and leaves the kept one alone.
const QList<Snippet> twoSnippets = {numberedSnippet(1, "Greeting", "Hello"),
                                    numberedSnippet(2, "Sign-off", "Best wishes")};

// The flow with the Snippets window shown, a library of one snippet and an import file of two new ones.
class SnippetIOTest : public testing::Test {
protected:
    void SetUp() override {
        // With one snippet in the library the later counts are telling: an export reports 1, an
        // import of both new ones gives 3, and undo must return to just this one.
        rig.store().setSnippets({numberedSnippet(9, "Kept", "kept")});
        rig.showSnippetsWindow(true);
        rig.chooseImportFile(QStringLiteral("in.json"), ImportFiles::exportOf(twoSnippets));
    }

    // GoogleTest builds a new fixture object for each test, so no alert, counter or pending undo
    // is carried from one test to the next.
    SnippetIORig rig;
};

TEST(SnippetIOAlerts, TitleAndMessageForEachKindOfUnreadableFile) {
    // readOnlyLibrary opens the rig with snippets.json in its unreadable list. vanished deletes
    // the import file after it has been chosen but before the flow reads it.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool readOnlyLibrary;
        bool vanished;
        QString title;
    };
    const QString notAnExport = QStringLiteral("This file isn't a Keyquill export");
    // One byte above the limit is the smallest size that must be refused. The tag, version and
    // writer rows carry the same good snippets as the others, so the header alone causes the
    // refusal; they share one title with broken JSON.
    const std::vector<Case> cases = {
        {"larger than 5 MB", QByteArray(ImportReader::maximumImportBytes + 1, ' '), false, false,
         QStringLiteral("This file is too large to import")},
        {"read-only library", ImportFiles::exportOf(twoSnippets), true, false,
         QStringLiteral("Your snippet library is read-only")},
        {"another format tag", ImportFiles::exportOf(twoSnippets, R"("format":"other","version":2)"), false,
         false, notAnExport},
        {"unsupported version",
         ImportFiles::exportOf(twoSnippets, R"("format":"keyquill-snippets","version":3)"), false, false,
         notAnExport},
        {"unknown writer",
         ImportFiles::exportOf(twoSnippets, R"("format":"keyquill-snippets","version":2,"writer":"linux")"),
         false, false, notAnExport},
        {"invalid JSON", "{\"format\":", false, false, notAnExport},
        {"vanished after the dialog", ImportFiles::exportOf(twoSnippets), false, true,
         QStringLiteral("Couldn't read the import file")},
    };
    for (const Case& c : cases) {
        SnippetIORig rig(true,
                         c.readOnlyLibrary ? QStringList{QStringLiteral("snippets.json")} : QStringList{});
        rig.chooseImportFile(QStringLiteral("in.json"), c.bytes);
        // The expected message comes from the reader itself, so this test fixes the titles and
        // leaves the wording to ImportReader. It has to run before the file is removed; for the
        // vanished row the result is not compared.
        const auto expected = ImportReader(rig.store()).previewImport(*rig.chosenFile);
        if (c.vanished)
            QFile::remove(*rig.chosenFile);
        rig.io->beginImport(rig.store());

        // Stops here when no alert came, since the next lines index the first one.
        ASSERT_EQ(rig.shownAlerts().size(), 1u) << c.name;
        EXPECT_EQ(rig.shownAlerts()[0].first, c.title) << c.name;
        if (!c.vanished) {
            // std::get throws if the reader accepted the file, so a row that is wrongly readable
            // fails here as well.
            EXPECT_EQ(rig.shownAlerts()[0].second, std::get<ImportFailure>(expected).errorDescription())
                << c.name;
        }
        // For the vanished row this is the one check on the message, as there is no reader's text
        // to compare it with.
        EXPECT_FALSE(rig.shownAlerts()[0].second.isEmpty()) << c.name;
        EXPECT_EQ(rig.io->previewWindow(), nullptr) << c.name;
        EXPECT_EQ(rig.io->preview(), nullptr) << c.name;
    }
}

TEST_F(SnippetIOTest, ExportFeedbackClearsAfterThreeSeconds) {
    // Both dialogs answer with chosenFile, so this replaces the import file that SetUp chose.
    rig.chosenFile = rig.fixture.pathOf(QStringLiteral("out.json"));
    rig.io->exportAll(rig.store());
    EXPECT_EQ(rig.io->exportMessage(), QStringLiteral("Exported 1 snippet"));
    EXPECT_EQ(rig.announcements, QStringList{QStringLiteral("Exported 1 snippet")});
    EXPECT_TRUE(QFile::exists(*rig.chosenFile));
    // The limit is tested from both sides: at 2.999 seconds the message stands, and one
    // millisecond later, at 3.000, it is gone.
    rig.fixture.scheduler.advance(2.999);
    EXPECT_TRUE(rig.io->exportMessage());
    rig.fixture.scheduler.advance(0.001);
    EXPECT_FALSE(rig.io->exportMessage());
}

// A second export starts the three seconds again. Exports at 0 and 1 second must leave the message
// up at 3.0 seconds, when the first one's time is over, and at 3.999; it goes at 4.0.
TEST_F(SnippetIOTest, TwoExportsOneSecondApartClearAtFourSeconds) {
    rig.chosenFile = rig.fixture.pathOf(QStringLiteral("out.json"));
    rig.io->exportAll(rig.store());
    rig.fixture.scheduler.advance(1.0);
    // A library of another size makes the second message differ from the first, so the check at
    // 3.0 seconds shows whose message is standing.
    rig.store().setSnippets(twoSnippets);
    rig.io->exportAll(rig.store());
    rig.fixture.scheduler.advance(2.0);
    EXPECT_EQ(rig.io->exportMessage(), QStringLiteral("Exported 2 snippets"));
    rig.fixture.scheduler.advance(0.999);
    EXPECT_TRUE(rig.io->exportMessage());
    rig.fixture.scheduler.advance(0.001);
    EXPECT_FALSE(rig.io->exportMessage());
}

TEST(SnippetIOExport, CountsAndTheSnippetsWindow) {
    struct Case {
        const char* name;
        QList<Snippet> library;
        bool windowShown;
        QString message;
        // How often the flow must ask for the Snippets window: once when it is hidden, not at all
        // when it is already shown.
        int openings;
    };
    // Zero takes the plural, and an empty library is still exported with feedback and not refused.
    const std::vector<Case> cases = {
        {"empty library, window hidden", {}, false, QStringLiteral("Exported 0 snippets"), 1},
        {"one snippet, window shown", {twoSnippets[0]}, true, QStringLiteral("Exported 1 snippet"), 0},
        {"two snippets, window shown", twoSnippets, true, QStringLiteral("Exported 2 snippets"), 0},
    };
    for (const Case& c : cases) {
        SnippetIORig rig;
        rig.store().setSnippets(c.library);
        rig.showSnippetsWindow(c.windowShown);
        rig.chosenFile = rig.fixture.pathOf(QStringLiteral("out.json"));
        rig.io->exportAll(rig.store());
        EXPECT_EQ(rig.io->exportMessage(), c.message) << c.name;
        EXPECT_EQ(rig.snippetsWindowOpenings, c.openings) << c.name;
        EXPECT_TRUE(rig.shownAlerts().empty()) << c.name;
    }
}

TEST_F(SnippetIOTest, ExportOntoTheLibraryIsRefusedWithoutFeedback) {
    // Puts the library on disk first. Without it a delayed save could write the file after the
    // bytes below are read, and the comparison at the end would fail for a reason that has nothing
    // to do with the export.
    rig.store().flushPendingSave();
    const QByteArray library = rig.fixture.read(QStringLiteral("snippets.json"));
    rig.chosenFile = rig.fixture.pathOf(QStringLiteral("snippets.json"));
    rig.io->exportAll(rig.store());
    ASSERT_EQ(rig.shownAlerts().size(), 1u);
    EXPECT_EQ(rig.shownAlerts()[0].first, QStringLiteral("Export failed"));
    EXPECT_EQ(
        rig.shownAlerts()[0].second,
        QStringLiteral("That file is Keyquill's own library, statistics, snippet history or drafts. Choose "
                       "a different name or folder for the export."));
    EXPECT_FALSE(rig.io->exportMessage());
    EXPECT_TRUE(rig.announcements.isEmpty());
    // The refusal has to come before anything is written, so the library's bytes are the same as
    // before.
    EXPECT_EQ(rig.fixture.read(QStringLiteral("snippets.json")), library);
}

// The flow's alerts go through the program's one presenter, over the Snippets window while it is shown and
// over no window otherwise, with one button that both Return and Escape choose.
TEST_F(SnippetIOTest, AlertsReachThePresenterOverTheShownSnippetsWindow) {
    // Exporting onto the library is refused on each pass, which gives an alert twice without
    // changing any data.
    rig.chosenFile = rig.fixture.pathOf(QStringLiteral("snippets.json"));
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        rig.showSnippetsWindow(shown);
        // Empties the recorder so that the count of one below belongs to this pass alone.
        rig.alerts.shown.clear();
        rig.io->exportAll(rig.store());
        ASSERT_EQ(rig.alerts.shown.size(), 1);
        EXPECT_EQ(rig.alerts.shown[0].over, shown ? &rig.snippetsWindow : nullptr);
        const AlertRequest& alert = rig.alerts.shown[0].alert;
        EXPECT_EQ(alert.messageText, QStringLiteral("Export failed"));
        EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
        EXPECT_EQ(alert.defaultButton, 0);
        EXPECT_EQ(alert.escapeButton, 0);
    }
}

TEST_F(SnippetIOTest, CancelledDialogsDoNothing) {
    // An empty choice is what a cancelled dialog returns.
    rig.chosenFile.reset();
    rig.io->exportAll(rig.store());
    rig.io->beginImport(rig.store());
    // Both dialogs were really asked, so the quiet result comes from the cancelling and not from
    // commands that never started.
    EXPECT_EQ(rig.savePanelCount, 1);
    EXPECT_EQ(rig.openPanelCount, 1);
    EXPECT_FALSE(rig.io->exportMessage());
    EXPECT_EQ(rig.io->previewWindow(), nullptr);
    EXPECT_TRUE(rig.shownAlerts().empty());
}

TEST(SnippetIOPreview, SheetOverAShownSnippetsWindowOrAWindowOfItsOwn) {
    struct Case {
        const char* name;
        bool windowExists;
        bool windowShown;
        bool sheet;
    };
    const std::vector<Case> cases = {
        {"window shown", true, true, true},
        {"window hidden", true, false, false},
        {"no window", false, false, false},
    };
    for (const Case& c : cases) {
        SnippetIORig rig;
        // Existence is set before visibility because saying that the window does not exist also
        // hides it.
        rig.setSnippetsWindowExists(c.windowExists);
        rig.showSnippetsWindow(c.windowShown);
        rig.chooseImportFile(QStringLiteral("in.json"), ImportFiles::exportOf(twoSnippets));
        rig.io->beginImport(rig.store());

        ImportWindow* window = rig.io->previewWindow();
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_TRUE(window->isVisible()) << c.name;
        EXPECT_EQ(rig.io->isStandalonePreview(), !c.sheet) << c.name;
        // preview() answers for the sheet alone. A standalone window leaves it null although
        // previewWindow() has a value, so callers cannot use it to tell whether an import is open.
        EXPECT_EQ(rig.io->preview() != nullptr, c.sheet) << c.name;
        if (c.sheet) {
            EXPECT_EQ(window->parentWidget(), &rig.snippetsWindow) << c.name;
            // Window modality blocks the Snippets window under the sheet while leaving unrelated
            // windows usable.
            EXPECT_EQ(window->windowModality(), Qt::WindowModal) << c.name;
            EXPECT_EQ(rig.io->preview()->filename(), QStringLiteral("in.json")) << c.name;
        } else {
            EXPECT_EQ(window->parentWidget(), nullptr) << c.name;
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Import Snippets")) << c.name;
            EXPECT_EQ(window->size(), QSize(760, 560)) << c.name;
            // The standalone window offers neither a close nor a minimise button, yet a close can
            // still reach it from the window manager or the keyboard.
            EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint) << c.name;
            EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint) << c.name;
        }
    }
}

TEST_F(SnippetIOTest, OnePreviewAtATime) {
    rig.io->beginImport(rig.store());
    ImportWindow* first = rig.io->previewWindow();
    ASSERT_NE(first, nullptr);
    // The open preview stops the second command before the dialog: the count stays at 1 and the
    // window is the same object.
    rig.io->beginImport(rig.store());
    EXPECT_EQ(rig.openPanelCount, 1);
    EXPECT_EQ(rig.io->previewWindow(), first);

    // Closing must release the preview at once and not when the window is later deleted, because
    // the next import follows without a turn of the event loop.
    rig.io->closeImport();
    EXPECT_EQ(rig.io->previewWindow(), nullptr);
    EXPECT_EQ(rig.io->preview(), nullptr);
    rig.io->beginImport(rig.store());
    EXPECT_EQ(rig.openPanelCount, 2);
    EXPECT_NE(rig.io->previewWindow(), nullptr);
}

TEST(SnippetIOPreview, ClosingTheStandaloneWindowInAnyWayCancels) {
    struct Case {
        const char* name;
        // The action that closes the window. Each one has to end in the same state, whichever path
        // it takes through the window or its sheet.
        std::function<void(ImportWindow&)> close;
    };
    const std::vector<Case> cases = {
        {"window manager close", [](ImportWindow& window) { window.close(); }},
        {"Escape", [](ImportWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); }},
        {"Cancel button", [](ImportWindow& window) { window.sheet().cancelButton().click(); }},
    };
    for (const Case& c : cases) {
        SnippetIORig rig;
        rig.setSnippetsWindowExists(false);
        rig.chooseImportFile(QStringLiteral("in.json"), ImportFiles::exportOf(twoSnippets));
        rig.io->beginImport(rig.store());
        // A QPointer turns null when its object is deleted, so the test can watch the window go
        // without touching freed memory.
        QPointer<ImportWindow> window = rig.io->previewWindow();
        ASSERT_NE(window, nullptr) << c.name;
        c.close(*window);

        // The flow forgets the window immediately, while the deletion may need the event loop;
        // that is why the next check waits.
        EXPECT_EQ(rig.io->previewWindow(), nullptr) << c.name;
        EXPECT_TRUE(waitUntil([&] { return window.isNull(); })) << c.name;
        // This rig's library was never given a snippet, so an empty list means that cancelling
        // imported nothing.
        EXPECT_TRUE(rig.store().snippets().isEmpty()) << c.name;
        // A second import must reach the dialog again. A flow that still believed a preview was
        // open would leave the count at 1.
        rig.io->beginImport(rig.store());
        EXPECT_EQ(rig.openPanelCount, 2) << c.name;
        EXPECT_NE(rig.io->previewWindow(), nullptr) << c.name;
    }
}

// A scene window is freed when it closes; its sheet goes with it, and Import must not stay dead.
TEST_F(SnippetIOTest, ASnippetsWindowThatGoesAwayEndsItsSheet) {
    // Made on the heap, unlike the rig's own window, so that the test can delete it while its
    // sheet is open.
    QPointer<QWidget> window = new QWidget;
    window->show();
    // Returns the QPointer's present value: the window now, and null after the deletion, so the
    // second import finds no window and opens one of its own.
    rig.io->snippetsWindow = [&]() -> QWidget* { return window; };
    rig.io->beginImport(rig.store());
    ASSERT_NE(rig.io->preview(), nullptr);
    // Qt deletes child widgets together with their parent, so the sheet disappears without its
    // Cancel or Import ever being used.
    delete window.data();

    EXPECT_EQ(rig.io->preview(), nullptr);
    EXPECT_EQ(rig.io->previewWindow(), nullptr);
    rig.io->beginImport(rig.store());
    EXPECT_EQ(rig.openPanelCount, 2);
    EXPECT_NE(rig.io->previewWindow(), nullptr);
}

// A closed window may still take events until it is deleted; its rows must still be there to answer them.
TEST_F(SnippetIOTest, TheSelectionLivesExactlyAsLongAsItsWindow) {
    rig.io->beginImport(rig.store());
    QPointer<ImportWindow> window = rig.io->previewWindow();
    ASSERT_NE(window, nullptr);
    // The selection is watched apart from the window, so that an early deletion of the rows alone
    // would be noticed.
    QPointer<ImportSelection> selection = &window->sheet().model();
    window->sheet().importButton().click();
    ASSERT_EQ(rig.io->previewWindow(), nullptr);
    // The window may already be deleted when the click returns. If it is not, its selection and
    // both of its rows must still be there.
    if (window) {
        EXPECT_NE(selection, nullptr);
        EXPECT_EQ(window->sheet().list().model()->rowCount(), 2);
    }
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }));
    EXPECT_TRUE(selection.isNull());
}

// With the Snippets window at hand the step goes straight to its undo manager and nothing is left
// pending. The library grows from 1 to 3 and one undo brings back the list from before.
TEST_F(SnippetIOTest, ConfirmingWithTheWindowRegistersImportOnItsUndoManager) {
    const QList<Snippet> before = rig.store().snippets();
    rig.io->beginImport(rig.store());
    rig.io->previewWindow()->sheet().importButton().click();

    EXPECT_EQ(rig.io->previewWindow(), nullptr);
    EXPECT_EQ(rig.store().snippets().size(), 3);
    EXPECT_FALSE(rig.io->hasPendingImportUndo());
    ASSERT_TRUE(rig.undoManager.canUndo());
    EXPECT_EQ(rig.undoManager.undoActionName(), QStringLiteral("Import"));
    rig.undoManager.undo();
    EXPECT_EQ(rig.store().snippets(), before);
    EXPECT_TRUE(rig.shownAlerts().empty());
}

TEST(SnippetIOUndo, UndoLeavesDraftsTypedAfterTheImportOnSnippetsItDidNotTouch) {
    // An empty draftAtImport means that there was no draft when the import ran; an empty
    // draftAfterImport clears the draft afterwards.
    struct Case {
        const char* name;
        std::optional<QString> draftAtImport;
        std::optional<QString> draftAfterImport;
    };
    const Case cases[] = {
        {"typed after the import", std::nullopt, QStringLiteral("typed later")},
        {"changed after the import", QStringLiteral("before"), QStringLiteral("changed later")},
        {"cleared after the import", QStringLiteral("before"), std::nullopt},
    };
    for (const Case& c : cases) {
        SnippetIORig rig;
        // Snippet 9 is not in the import file, so undoing the import has no claim on its draft.
        const QUuid kept = TransferFixture::id(9);
        rig.store().setSnippets({numberedSnippet(9, "Kept", "kept")});
        rig.store().setDraft(c.draftAtImport, kept, true);
        const QList<Snippet> before = rig.store().snippets();
        rig.showSnippetsWindow(true);
        rig.chooseImportFile(QStringLiteral("in.json"), ImportFiles::exportOf(twoSnippets));
        rig.io->beginImport(rig.store());
        rig.io->previewWindow()->sheet().importButton().click();
        rig.store().setDraft(c.draftAfterImport, kept, true);

        rig.undoManager.undo();

        // The snippets go back but the draft keeps its latest state. The second row must give
        // "changed later" and not "before", and the third must not bring the cleared draft back.
        EXPECT_EQ(rig.store().snippets(), before) << c.name;
        EXPECT_EQ(rig.store().drafts().draft(kept), c.draftAfterImport) << c.name;
    }
}

TEST(SnippetIOPendingUndo, KeptUntilTheSnippetsWindowComesThenAttachedOrDropped) {
    struct Case {
        const char* name;
        // What happens between the import and the arrival of the Snippets window. A new snippet or
        // a cleared history makes the kept step out of date, and it must then be dropped.
        std::function<void(SnippetIORig&)> meanwhile;
        bool attached;
    };
    const std::vector<Case> cases = {
        {"nothing changed", [](SnippetIORig&) {}, true},
        {"library changed", [](SnippetIORig& rig) { rig.store().newSnippet(); }, false},
        {"history changed", [](SnippetIORig& rig) { rig.store().versions().clearAll({}); }, false},
    };
    for (const Case& c : cases) {
        SnippetIORig rig;
        rig.setSnippetsWindowExists(false);
        // Snippet 1 is already in the library with another text, so the file's entry of that
        // number meets an existing one while number 2 is new.
        rig.store().setSnippets({numberedSnippet(1, "Greeting", "Hi")});
        const QList<Snippet> before = rig.store().snippets();
        rig.chooseImportFile(QStringLiteral("in.json"), ImportFiles::exportOf(twoSnippets));
        rig.io->beginImport(rig.store());
        rig.io->previewWindow()->sheet().importButton().click();
        ASSERT_TRUE(rig.io->hasPendingImportUndo()) << c.name;

        // Attaching to no manager must keep the step for later and not lose it.
        rig.io->attachPendingImportUndo(nullptr);
        EXPECT_TRUE(rig.io->hasPendingImportUndo()) << c.name;
        c.meanwhile(rig);
        rig.setSnippetsWindowExists(true);
        rig.io->attachPendingImportUndo(&rig.undoManager);

        // The pending step is used up in each case, whether it was attached or dropped, so a
        // second attempt cannot attach it again.
        EXPECT_FALSE(rig.io->hasPendingImportUndo()) << c.name;
        EXPECT_EQ(rig.undoManager.canUndo(), c.attached) << c.name;
        if (c.attached) {
            EXPECT_EQ(rig.undoManager.undoActionName(), QStringLiteral("Import")) << c.name;
            rig.undoManager.undo();
            EXPECT_EQ(rig.store().snippets(), before) << c.name;
        }
    }
}

TEST_F(SnippetIOTest, ConfirmingWithNothingChosenKeepsThePreviewAndThePendingUndo) {
    rig.setSnippetsWindowExists(false);
    rig.io->beginImport(rig.store());
    // The first import has no window to give its undo step to, which leaves the pending step that
    // the rest of the test must not disturb.
    rig.io->previewWindow()->sheet().importButton().click();
    ASSERT_TRUE(rig.io->hasPendingImportUndo());

    // The same file again: every row is a duplicate, so nothing is chosen.
    rig.io->beginImport(rig.store());
    ImportSelection& selection = rig.io->previewWindow()->sheet().model();
    EXPECT_EQ(selection.selectedCount(), 0);
    EXPECT_FALSE(rig.io->previewWindow()->sheet().importButton().isEnabled());
    // The disabled button cannot be clicked, so the call is made directly to reach the flow's own
    // check. An empty choice must neither close the preview nor replace the earlier pending step.
    rig.io->confirmImport(selection);
    EXPECT_NE(rig.io->previewWindow(), nullptr);
    EXPECT_TRUE(rig.io->hasPendingImportUndo());
}

TEST_F(SnippetIOTest, RowsThatTurnedIdenticalMeanwhileCloseThePreviewWithoutAnUndoStep) {
    rig.setSnippetsWindowExists(false);
    rig.io->beginImport(rig.store());
    ImportSelection& selection = rig.io->previewWindow()->sheet().model();
    // The library gains the same two snippets while the preview is open, so the chosen rows no
    // longer change anything when they are confirmed.
    rig.store().setSnippets(rig.store().snippets() + twoSnippets);
    rig.io->confirmImport(selection);
    // Here rows were chosen, so the preview closes, unlike a confirmation with nothing chosen. As
    // the library did not change, no undo step is kept.
    EXPECT_EQ(rig.io->previewWindow(), nullptr);
    EXPECT_FALSE(rig.io->hasPendingImportUndo());
    EXPECT_TRUE(rig.shownAlerts().empty());
}

TEST(SnippetIOSelfTest, BothCommandsDoNothing) {
    // False makes the flow non-interactive. A file is ready to be chosen, so the zero counts show
    // that the commands stop before the dialogs.
    SnippetIORig rig(false);
    rig.chooseImportFile(QStringLiteral("in.json"), ImportFiles::exportOf(twoSnippets));
    rig.io->exportAll(rig.store());
    rig.io->beginImport(rig.store());
    EXPECT_EQ(rig.savePanelCount, 0);
    EXPECT_EQ(rig.openPanelCount, 0);
    EXPECT_EQ(rig.io->previewWindow(), nullptr);
    EXPECT_FALSE(rig.io->exportMessage());
}

// The count alone decides between singular and plural: 1 gives "1 snippet", 3 gives "3 snippets".
TEST(SnippetIOTexts, SavingFailedCountsAddedAndChanged) {
    EXPECT_EQ(SnippetIO::savingFailedMessage(3),
              QStringLiteral("Imported 3 snippets, but saving failed. Keyquill will retry."));
    EXPECT_EQ(SnippetIO::savingFailedMessage(1),
              QStringLiteral("Imported 1 snippet, but saving failed. Keyquill will retry."));
}

} // namespace
