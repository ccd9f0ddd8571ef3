/*
 * Follows a snippet through deletion, undo, redo and quitting, across the list, the drafts and the
 * version history, which are saved in separate files. A deletion first marks the id as pending
 * purge in the drafts and the history, and when a file can't be written the snippet stays and the
 * marks are taken back. Undo has to restore the pieces together, so one fixture checks them in one
 * place. After a quit the deleted texts must be gone from backups and set-aside copies too.
 * Failing file operations and a scheduler moved by hand make the failures and saves repeatable.
 */
#include "library/SnippetStore.h"
#include "platform/UndoManager.h"
#include "tests/library/EditedLibrary.h"

#include <QDir>
#include <QRegularExpression>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace {
using Operation = FailingFileOperations::Operation;

// Keeps the store's order and drops the version numbers, so whole histories can be compared as
// lists of strings.
QStringList versionTexts(SnippetStore& store, const QUuid& id) {
    QStringList texts;
    for (const VersionStore::Version& version : store.versions().versions(id))
        texts << version.text;
    return texts;
}

// B has the draft "draft of B", imported as version 2, and a history of its saved text.
class DeletableLibrary : public EditedLibrary {
public:
    DeletableLibrary() {
        // Has to come first, as the lines below go through the store it creates.
        open();
        store->setDraft(QStringLiteral("draft of B"), idB, true);
        store->drafts().setImportedVersion(2, idB);
        // Writes B's draft and imported version out now, so a test starts with them on disk and
        // not in a pending save.
        store->flushPendingSave();
    }

    // Checks the marks along with the content, because a mark left behind would name a snippet
    // that is back in the list, and its draft and history would still be due for removal.
    void expectBIsBackWhole() const {
        EXPECT_EQ(ids(), (QList<QUuid>{idA, idB, idC}));
        EXPECT_EQ(savedText(idB), QStringLiteral("second"));
        EXPECT_EQ(store->drafts().draft(idB), QStringLiteral("draft of B"));
        EXPECT_EQ(store->importedVersion(idB), 2);
        EXPECT_EQ(versionTexts(*store, idB), QStringList({"second"}));
        EXPECT_TRUE(store->versions().data().pendingPurge.isEmpty());
        EXPECT_TRUE(store->drafts().data().pendingPurge.isEmpty());
    }
};

TEST(SnippetStoreDeletionTest, UndoRestoresPositionDraftImportedVersionAndHistoryAndRedoDeletesAgain) {
    DeletableLibrary library;
    SnippetStore& store = *library.store;
    UndoManager undoManager;

    store.deleteSnippet(EditedLibrary::idB, &undoManager);

    EXPECT_EQ(library.ids(), (QList<QUuid>{EditedLibrary::idA, EditedLibrary::idC}));
    EXPECT_EQ(store.drafts().draft(EditedLibrary::idB), std::nullopt);
    // The history disappears from view at once, yet the undo below brings it back, so deleting
    // can't simply throw it away.
    EXPECT_TRUE(versionTexts(store, EditedLibrary::idB).isEmpty());
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Delete Snippet"));

    // The second round matters: it undoes a deletion made by redo, which must have captured the
    // draft and history again just as the first deletion did.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        undoManager.undo();
        library.expectBIsBackWhole();
        EXPECT_EQ(undoManager.redoActionName(), QStringLiteral("Delete Snippet"));
        // The list, draft and history come back in a single undo step, so nothing is left to undo.
        EXPECT_FALSE(undoManager.canUndo());

        undoManager.redo();
        EXPECT_EQ(library.ids(), (QList<QUuid>{EditedLibrary::idA, EditedLibrary::idC}));
        EXPECT_EQ(store.drafts().draft(EditedLibrary::idB), std::nullopt);
        EXPECT_TRUE(undoManager.canUndo());
        EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Delete Snippet"));
        EXPECT_FALSE(undoManager.canRedo());
    }
}

TEST(SnippetStoreDeletionTest, UndoAfterTheSavesInBetweenStillBringsEverythingBack) {
    DeletableLibrary library;
    SnippetStore& store = *library.store;
    UndoManager undoManager;
    store.deleteSnippet(EditedLibrary::idB, &undoManager);
    // Lets the scheduled save run. The assertion after it makes sure the deletion really reached
    // the files before the undo.
    library.folder.scheduler.advance(1);
    ASSERT_FALSE(store.isDirty());

    undoManager.undo();
    library.folder.scheduler.advance(1);

    library.expectBIsBackWhole();
    // What was written is what is in memory again.
    library.reopen();
    // The same checks on a store loaded afresh show that the undo was saved and not just applied
    // in memory.
    library.expectBIsBackWhole();
}

// C stood at index 2 of three. With A gone as well the list is just B, so index 2 lies past the
// end, and the undo has to append C instead of inserting it there.
TEST(SnippetStoreDeletionTest, TheLastSnippetsPlaceIsTakenByTheEndOfAShorterList) {
    DeletableLibrary library;
    SnippetStore& store = *library.store;
    UndoManager undoManager;
    store.deleteSnippet(EditedLibrary::idC, &undoManager);
    // Passes no undo manager, so the next undo belongs to the deletion of C.
    store.deleteSnippet(EditedLibrary::idA, nullptr);

    undoManager.undo();

    EXPECT_EQ(library.ids(), (QList<QUuid>{EditedLibrary::idB, EditedLibrary::idC}));
}

// Ids must stay unique in the list. Since B is there again, the undo may neither insert a second B
// nor replace the imported content with the old one.
TEST(SnippetStoreDeletionTest, UndoLeavesTheListAloneWhenTheIdCameBackMeanwhile) {
    DeletableLibrary library;
    SnippetStore& store = *library.store;
    UndoManager undoManager;
    store.deleteSnippet(EditedLibrary::idB, &undoManager);
    // As an import would bring it back: with other content, at the end.
    QList<Snippet> snippets = store.snippets();
    Snippet imported;
    imported.id = EditedLibrary::idB;
    imported.label = QStringLiteral("Imported");
    imported.text = QStringLiteral("imported text");
    snippets.append(imported);
    store.setSnippets(snippets);

    undoManager.undo();

    EXPECT_EQ(store.snippets(), snippets);
    // The undo still counts as done, so the user can redo the deletion.
    EXPECT_EQ(undoManager.redoActionName(), QStringLiteral("Delete Snippet"));
}

TEST(SnippetStoreDeletionTest, WithoutAnUndoManagerTheDeletionIsFinal) {
    DeletableLibrary library;
    SnippetStore& store = *library.store;
    UndoManager untouched;

    store.deleteSnippet(EditedLibrary::idB, nullptr);
    // An id that isn't in the list changes nothing and must not leave an undo step that would do
    // nothing.
    store.deleteSnippet(QUuid::createUuid(), &untouched);

    EXPECT_EQ(library.ids(), (QList<QUuid>{EditedLibrary::idA, EditedLibrary::idC}));
    EXPECT_FALSE(untouched.canUndo());
}

// The marks and the shorter list must succeed together. The last case is the hardest: both sets of
// marks can be written, but the library can't, so marks already made have to be withdrawn.
TEST(SnippetStoreDeletionTest, WhenTheMarksCannotBeWrittenTheSnippetStaysAsItWas) {
    struct Case {
        const char* name;
        // Before the store is opened.
        std::function<void(EditedLibrary&)> beforeLoading;
        // Once the draft and history exist.
        std::function<void(FailingFileOperations&)> beforeDeleting;
    };
    const auto unreadable = [](const char* file) {
        // The file is written first because a missing one would count as a fresh start. Its
        // content is well formed, so the refused read is what keeps it from loading.
        return [file](EditedLibrary& library) {
            library.folder.write(QString::fromUtf8(file),
                                 R"({"pendingPurge":[],"schemaVersion":1,"snippets":{}})");
            library.folder.files.fail(Operation::ReadFile, EACCES, QString::fromUtf8(file));
        };
    };
    // Fails the rename of the temporary file, the last step of a save, so the file saved before
    // stays in place.
    const auto failing = [](Operation operation, const char* suffix) {
        return [operation, suffix](FailingFileOperations& files) {
            files.fail(operation, EIO, QString::fromUtf8(suffix));
        };
    };
    // Takes auto& so that one lambda fits both kinds of step, which have different parameter
    // types.
    const auto nothing = [](auto&) {};
    const std::vector<Case> cases = {
        {"drafts that could not be loaded", unreadable("drafts.json"), nothing},
        {"a history that could not be loaded", unreadable("versions.json"), nothing},
        {"drafts that cannot be written", nothing, failing(Operation::Rename, "drafts.json.tmp")},
        {"a history that cannot be written", nothing, failing(Operation::Rename, "versions.json.tmp")},
        {"a library that cannot be written", nothing, failing(Operation::Rename, "snippets.json.tmp")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EditedLibrary library;
        // Has to run before open(), as the files are read there.
        testCase.beforeLoading(library);
        SnippetStore& store = library.open();
        store.setDraft(QStringLiteral("draft of B"), EditedLibrary::idB, true);
        store.flushPendingSave();
        // Recorded instead of spelled out, because a store that couldn't load one of its files may
        // not hold what the others do. The deletion must leave whatever was there.
        const std::optional<QString> draft = store.drafts().draft(EditedLibrary::idB);
        const QStringList history = versionTexts(store, EditedLibrary::idB);
        // Comes after the flush, or the failure would already hit the save of the setup.
        testCase.beforeDeleting(library.folder.files);
        UndoManager undoManager;

        store.deleteSnippet(EditedLibrary::idB, &undoManager);

        EXPECT_EQ(library.ids(), (QList<QUuid>{EditedLibrary::idA, EditedLibrary::idB, EditedLibrary::idC}));
        // The message is the same whichever of the files failed.
        EXPECT_EQ(library.folder.statusCenter.lastError(),
                  QStringLiteral("Couldn't delete “Beta”: its snippet history couldn't be updated. "
                                 "The snippet was kept."));
        // A refused deletion has nothing to undo, and an undo step here would act on a snippet
        // that never left.
        EXPECT_FALSE(undoManager.canUndo());
        EXPECT_EQ(store.drafts().draft(EditedLibrary::idB), draft);
        EXPECT_EQ(versionTexts(store, EditedLibrary::idB), history);
        EXPECT_TRUE(store.versions().data().pendingPurge.isEmpty());
        EXPECT_TRUE(store.drafts().data().pendingPurge.isEmpty());

        // Once the files can be written again, no mark is left in them either.
        library.folder.files.clearFailures();
        store.flushPendingSave();
        for (const char* file : {"versions.json", "drafts.json"}) {
            // A file that was never written has no marks to look for.
            if (library.folder.entries().contains(QString::fromUtf8(file))) {
                // The quote after the bracket tells a list with an id in it from an empty one,
                // which is written as [] and passes.
                EXPECT_FALSE(library.folder.read(QString::fromUtf8(file)).contains(R"("pendingPurge":[")"))
                    << file;
            }
        }
    }
}

TEST(SnippetStoreDeletionTest, TheRefusalNamesOneSnippetOrCountsThem) {
    struct Case {
        const char* name;
        QStringList labels;
        QString expectedMessage;
    };
    const std::vector<Case> cases = {
        {"one named snippet",
         {"Notes"},
         "Couldn't delete “Notes”: its snippet history couldn't be updated. The snippet was kept."},
        {"one untitled snippet",
         {""},
         "Couldn't delete “Untitled snippet”: its snippet history couldn't be updated. The snippet was "
         "kept."},
        {"two snippets",
         {"Notes", "Other"},
         "Couldn't delete 2 snippets: their snippet history couldn't be updated. The snippets were kept."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EditedLibrary library;
        library.folder.write("drafts.json", R"({"pendingPurge":[],"schemaVersion":1,"snippets":{}})");
        // With the drafts unreadable no mark can be made, so the call has to refuse whatever it is
        // given.
        library.folder.files.fail(Operation::ReadFile, EACCES, "drafts.json");
        SnippetStore& store = library.open();
        QList<Snippet> snippets;
        for (const QString& label : testCase.labels) {
            // These snippets are never added to the store, so the label in the message comes from
            // the argument.
            Snippet snippet = Snippet::makeNew();
            snippet.label = label;
            snippets << snippet;
        }

        EXPECT_FALSE(store.purgeHistoryAndDrafts(snippets));
        EXPECT_EQ(library.folder.statusCenter.lastError(), testCase.expectedMessage);
    }
}

// Uses the setup in which marking a snippet is refused, so success shows that an empty list
// returns before the files matter.
TEST(SnippetStoreDeletionTest, MarkingNothingSucceedsAtOnce) {
    EditedLibrary library;
    library.folder.write("drafts.json", R"({"pendingPurge":[],"schemaVersion":1,"snippets":{}})");
    library.folder.files.fail(Operation::ReadFile, EACCES, "drafts.json");
    SnippetStore& store = library.open();
    // Clears what opening the unreadable file may have reported, so that the last check sees just
    // what the call itself does.
    library.folder.statusCenter.setLastError(std::nullopt);

    EXPECT_TRUE(store.purgeHistoryAndDrafts({}));
    EXPECT_EQ(library.folder.statusCenter.lastError(), std::nullopt);
}

// Every file of the folder except the usage counts, which keep a deleted snippet's record for a year.
QStringList filesHolding(const EditedLibrary& library, const QString& needle) {
    QStringList holding;
    for (const QString& name : library.folder.entries()) {
        // Searches the raw bytes, so a text is found wherever it stands in a file, in backups and
        // set-aside copies too. JSON escapes aren't undone, so use a needle without characters
        // that need them.
        if (name != QStringLiteral("usage.json") && library.folder.read(name).contains(needle.toUtf8()))
            holding << name;
    }
    return holding;
}

TEST(SnippetStoreDeletionTest, AfterAQuitNothingOfADeletedSnippetIsLeftInAnyFileOrBackup) {
    struct Case {
        const char* name;
        bool undoBeforeQuitting;
    };
    // The undone case guards against a quit that purges by an old mark: B is back, so its draft
    // and history have to survive.
    for (const Case& testCase : {Case{"deleted", false}, Case{"deleted and undone", true}}) {
        SCOPED_TRACE(testCase.name);
        DeletableLibrary library;
        const QString idText = EditedLibrary::text(EditedLibrary::idB);
        // A second launch, so that every backup holds the draft and the history first.
        library.reopen();
        library.store->setDraft(QStringLiteral("newer draft of B"), EditedLibrary::idB, true);
        // Gives A a draft as well, so the purge of B runs on a file that holds another snippet's
        // draft.
        library.store->setDraft(QStringLiteral("draft of A"), EditedLibrary::idA, true);
        // Stands for a damaged drafts file that was set aside earlier. It also holds B's draft, so
        // the cleanup has to reach beyond the current files and their backups.
        library.folder.write(
            "drafts.json.corrupt-0B6D0A4E-8D6B-4C4B-9E0F-5C7C4A8F2B11",
            QStringLiteral(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"%1":"draft of B"}})")
                .arg(idText)
                .toUtf8());
        library.store->flushPendingSave();
        // Without B in the backups beforehand, finding nothing there afterwards would prove
        // nothing.
        for (const char* file : {"snippets.json.bak", "versions.json.bak", "drafts.json.bak"})
            ASSERT_FALSE(filesHolding(library, idText).filter(QString::fromUtf8(file)).isEmpty()) << file;
        UndoManager undoManager;

        library.store->deleteSnippet(EditedLibrary::idB, &undoManager);
        if (testCase.undoBeforeQuitting)
            undoManager.undo();
        // Closes the store and loads it again, which is the quit and the next launch in one step.
        SnippetStore& reopened = library.reopen();

        if (testCase.undoBeforeQuitting) {
            EXPECT_EQ(reopened.drafts().draft(EditedLibrary::idB), QStringLiteral("newer draft of B"));
            EXPECT_EQ(versionTexts(reopened, EditedLibrary::idB), QStringList({"second"}));
            EXPECT_TRUE(reopened.versions().data().pendingPurge.isEmpty());
            // The checks below are for a deletion that stood.
            continue;
        }
        EXPECT_EQ(library.ids(), (QList<QUuid>{EditedLibrary::idA, EditedLibrary::idC}));
        // The history file keeps an empty entry, so that its numbers are never reused.
        EXPECT_EQ(filesHolding(library, idText), QStringList({"versions.json", "versions.json.bak"}));
        for (const char* file : {"versions.json", "versions.json.bak"}) {
            const std::optional<VersionStore::File> versions =
                VersionStore::decodeFile(library.folder.read(QString::fromUtf8(file)));
            ASSERT_TRUE(versions) << file;
            EXPECT_TRUE(versions->pendingPurge.isEmpty()) << file;
            // value() gives an empty entry for a missing key, so this check alone would pass
            // without one. The search for the id above shows that the entry is there.
            EXPECT_TRUE(versions->snippets.value(idText).versions.isEmpty()) << file;
        }
        // Searching for the older draft text also finds the newer one, since "newer draft of B"
        // contains it.
        for (const char* text : {"second", "draft of B"})
            EXPECT_EQ(filesHolding(library, QString::fromUtf8(text)), QStringList()) << text;
        // The cleanup must be finished by now, with no save left over for the new launch.
        EXPECT_FALSE(reopened.isDirty());
        EXPECT_EQ(library.folder.statusCenter.lastError(), std::nullopt);
    }
}
} // namespace
