/*
 * Checks when and how a store writes changed snippets to disk. Tests change the snippets of an
 * opened store, then either advance the test folder's scheduler or flush at once, and look at the
 * files, the dirty flag, the save error and the status board. Failures are set on the folder's
 * file operations after loading, so that they hit the save and not the load. The last group
 * follows the load notice until a save removes it.
 */
#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "tests/library/StoreTestFolder.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {
using Operation = FailingFileOperations::Operation;

const QString idA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString idB = QStringLiteral("22222222-2222-2222-2222-222222222222");

const QByteArray library = StoreTestFolder::libraryJSON({
    StoreTestFolder::snippetJSON(idA, "Alpha", "first", R"("keyCode":0,"modifiers":256)"),
    StoreTestFolder::snippetJSON(idB, "Beta", "second"),
});
// Differs from the library, so a test can tell from the backup's bytes whether it was refreshed.
const QByteArray olderLibrary =
    StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(idA, "Old", "older")});

// Takes a copy of the list and hands it back whole, so each call counts as one change for the
// debounce.
void appendSnippet(SnippetStore& store, const QString& label) {
    QList<Snippet> snippets = store.snippets();
    Snippet snippet = Snippet::makeNew();
    snippet.label = label;
    snippets.append(snippet);
    store.setSnippets(snippets);
}

TEST(SnippetStoreSavingTest, ChangesAreDebouncedAndWrittenAtOnceAtTheLimit) {
    struct Case {
        const char* name;
        std::vector<double> changes; // seconds after the start
        std::vector<double> expectedSaves;
    };
    // A save comes 0.3 s after the last change: changes up to 0.9 s give a save at 1.2 s. The
    // limit of 2 s runs from the first unsaved change and is tested when a change arrives, so a
    // stream ending at 1.75 s is saved at 2.05 s. In the last row the change at 2.0 s is written
    // at once, 2.25 s starts a new count that reaches the limit at 4.25 s, and the change at 4.5 s
    // is saved at 4.8 s.
    const std::vector<Case> cases = {
        {"ten changes 0.1 s apart", {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, {1.2}},
        {"one change", {0}, {0.3}},
        {"a quiet gap between two changes", {0, 0.5}, {0.3, 0.8}},
        {"a stream just inside the limit", {0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75}, {2.05}},
        // The change at 2.0 s writes at once; the next ones start a new debounce.
        {"a stream reaching the limit",
         {0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5},
         {2.0, 2.8}},
        {"a stream over twice the limit",
         {0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 2.75, 3.0, 3.25, 3.5, 3.75, 4.0, 4.25,
          4.5},
         {2.0, 4.25, 4.8}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StoreTestFolder f;
        const std::unique_ptr<SnippetStore> store = f.openStore();
        const double start = f.scheduler.uptime();
        std::vector<double> saves;
        // The signal marks a completed save, so the recorded times are those of finished writes,
        // counted from the start.
        QObject::connect(store.get(), &SnippetStore::lastSavedAtChanged,
                         [&] { saves.push_back(f.scheduler.uptime() - start); });
        for (double change : testCase.changes) {
            // Advances by what is left until the planned time, so the changes stay on the row's
            // schedule.
            f.scheduler.advance(start + change - f.scheduler.uptime());
            appendSnippet(*store, QStringLiteral("at %1").arg(change));
            // The second half covers a change at the limit, where the save is already done when
            // setSnippets returns.
            EXPECT_TRUE(store->isDirty() || (!saves.empty() && saves.back() == change));
        }
        f.scheduler.advance(10);

        ASSERT_EQ(saves.size(), testCase.expectedSaves.size());
        for (size_t i = 0; i < saves.size(); ++i)
            EXPECT_NEAR(saves[i], testCase.expectedSaves[i], 1e-9);
        // Counts the renames of the working file, so a write that the signal did not announce
        // would be noticed.
        EXPECT_EQ(f.files.callCount(Operation::Rename, "snippets.json.tmp"), static_cast<int>(saves.size()));
        EXPECT_FALSE(store->isDirty());
        EXPECT_EQ(SnippetJSON::decodeArray(f.read("snippets.json"), nullptr), store->snippets());
    }
}

TEST(SnippetStoreSavingTest, AnExplicitFlushReplacesTheScheduledSave) {
    StoreTestFolder f;
    const std::unique_ptr<SnippetStore> store = f.openStore();
    int saves = 0;
    QObject::connect(store.get(), &SnippetStore::lastSavedAtChanged, [&] { ++saves; });
    appendSnippet(*store, "one");
    store->flushPendingSave();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(store->lastSavedAt(), StoreTestFolder::wallTime);
    // Well past the debounce delay. A scheduled save that the flush had not replaced would raise
    // the count to 2 here.
    f.scheduler.advance(5);
    EXPECT_EQ(saves, 1);
}

TEST(SnippetStoreSavingTest, AScheduledSaveOfAStoreThatIsGoneDoesNothing) {
    StoreTestFolder f;
    std::unique_ptr<SnippetStore> store = f.openStore();
    appendSnippet(*store, "never written");
    // Destroying the store neither writes the change nor leaves a callback that acts on the dead
    // object: the folder stays empty even after the time for the save has passed.
    store.reset();
    f.scheduler.advance(5);
    EXPECT_TRUE(f.entries().isEmpty());
}

TEST(SnippetStoreSavingTest, OnlyTheFirstSaveOfALaunchRefreshesTheBackup) {
    StoreTestFolder f;
    f.write("snippets.json", library);
    f.write("snippets.json.bak", olderLibrary);
    const std::unique_ptr<SnippetStore> store = f.openStore();

    appendSnippet(*store, "first edit");
    store->flushPendingSave();
    EXPECT_EQ(f.read("snippets.json.bak"), library);
    const QByteArray afterFirst = f.read("snippets.json");
    EXPECT_EQ(SnippetJSON::decodeArray(afterFirst, nullptr), store->snippets());

    appendSnippet(*store, "second edit");
    store->flushPendingSave();
    // Still the library as it was before this launch. Refreshing the backup again would have put
    // the result of the first edit here and lost the original.
    EXPECT_EQ(f.read("snippets.json.bak"), library);
    EXPECT_EQ(SnippetJSON::decodeArray(f.read("snippets.json"), nullptr), store->snippets());
    EXPECT_EQ(f.entries(), QStringList({"snippets.json", "snippets.json.bak"}));
}

TEST(SnippetStoreSavingTest, NoBackupIsMadeWhenThereWasNoLibrary) {
    StoreTestFolder f;
    const std::unique_ptr<SnippetStore> store = f.openStore();
    appendSnippet(*store, "first");
    store->flushPendingSave();
    // By now a library exists, but this launch wrote it itself, so the second save must not back
    // it up either.
    appendSnippet(*store, "second");
    store->flushPendingSave();
    EXPECT_EQ(f.entries(), QStringList({"snippets.json"}));
}

TEST(SnippetStoreSavingTest, AFailedStepLeavesTheFilesAndKeepsTheChangeForTheNextSave) {
    struct Case {
        const char* name;
        Operation operation;
        const char* pathSuffix;
        int error;
        // What the backup must hold after the failed flush. It changes only if the failure comes
        // after the backup has been put in place.
        QByteArray backupAfterFailure;
    };
    const std::vector<Case> cases = {
        {"creating the folder", Operation::CreateDirectories, "", EACCES, olderLibrary},
        {"writing the working file", Operation::WriteFile, "snippets.json.tmp", ENOSPC, olderLibrary},
        {"opening the working file", Operation::OpenForWriting, "snippets.json.tmp", EMFILE, olderLibrary},
        {"syncing the working file", Operation::Synchronize, "snippets.json.tmp", EIO, olderLibrary},
        {"closing the working file", Operation::Close, "snippets.json.tmp", EIO, olderLibrary},
        {"copying the backup", Operation::CopyFile, "snippets.json.bak.tmp", ENOSPC, olderLibrary},
        {"renaming the backup", Operation::Rename, "snippets.json.bak", EXDEV, olderLibrary},
        // By then the backup already holds the library as this launch found it.
        {"renaming the library", Operation::Rename, "snippets.json.tmp", EXDEV, library},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StoreTestFolder f;
        f.write("snippets.json", library);
        f.write("snippets.json.bak", olderLibrary);
        const std::unique_ptr<SnippetStore> store = f.openStore();
        f.files.fail(testCase.operation, testCase.error, testCase.pathSuffix);

        appendSnippet(*store, "unsaved");
        store->flushPendingSave();

        // No working file may be left behind, whichever step failed.
        EXPECT_EQ(f.entries(), QStringList({"snippets.json", "snippets.json.bak"}));
        EXPECT_EQ(f.read("snippets.json"), library);
        EXPECT_EQ(f.read("snippets.json.bak"), testCase.backupAfterFailure);
        EXPECT_EQ(store->saveError(), FileOperations::errorDescription(testCase.error));
        EXPECT_TRUE(store->isDirty());
        EXPECT_EQ(store->lastSavedAt(), std::nullopt);

        // The next save is still the launch's first, so it refreshes the backup from the file as it is now.
        const QByteArray changedOnDisk =
            StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(idB, "Disk", "x")});
        // Stands for a change made by another program. The store writes its own snippets over it,
        // so this content survives in the backup alone.
        f.write("snippets.json", changedOnDisk);
        f.files.clearFailures();
        // No new edit is needed: the store is still dirty, so a flush tries again. In the last row
        // the backup was already replaced during the failed flush and must be replaced once more.
        store->flushPendingSave();
        EXPECT_EQ(store->saveError(), std::nullopt);
        EXPECT_FALSE(store->isDirty());
        EXPECT_EQ(f.read("snippets.json.bak"), changedOnDisk);
        EXPECT_EQ(SnippetJSON::decodeArray(f.read("snippets.json"), nullptr), store->snippets());
        EXPECT_EQ(f.entries(), QStringList({"snippets.json", "snippets.json.bak"}));
    }
}

TEST(SnippetStoreSavingTest, AReadOnlyStoreWritesNothing) {
    StoreTestFolder f;
    f.makeFolder("snippets.json");
    const std::unique_ptr<SnippetStore> store = f.openStore();
    ASSERT_TRUE(store->isReadOnly());
    const std::optional<QString> loadMessage = f.statusCenter.lastError();

    appendSnippet(*store, "refused");
    // Lets the scheduled save come due as well, so both ways of saving are tried.
    f.scheduler.advance(1);
    store->flushPendingSave();

    EXPECT_EQ(store->saveError(), "Saving is disabled because your snippet library could not be loaded.");
    // The refused change stays marked as unsaved, and the reason for the load failure stays on the
    // board.
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(f.entries(), QStringList({"snippets.json"}));
    EXPECT_TRUE(f.entries("snippets.json").isEmpty());
    EXPECT_EQ(f.statusCenter.lastError(), loadMessage);
}

TEST(SnippetStoreSavingTest, KeysAreSortedExactlyWhileSomeSnippetHasExtraMembers) {
    StoreTestFolder f;
    f.write("snippets.json", library);
    const std::unique_ptr<SnippetStore> store = f.openStore();

    QList<Snippet> snippets = store->snippets();
    snippets[1].text = QStringLiteral("changed");
    store->setSnippets(snippets);
    store->flushPendingSave();
    QByteArray written = f.read("snippets.json");
    // Without extra members the keys are written in a fixed order, label before text before
    // keyCode.
    EXPECT_EQ(written, SnippetJSON::encodeArray(store->snippets(), false));
    EXPECT_TRUE(written.contains(R"("label":"Alpha","text":"first","keyCode":0,"modifiers":256})"));

    // An extra member on the second snippet switches the whole file to sorted keys. That is why
    // the check below looks at "Alpha", which has none: its keyCode now comes before its label.
    snippets[1].extraFields.emplace(QStringLiteral("color"),
                                    SnippetJSONValue::fromString(QStringLiteral("red")));
    store->setSnippets(snippets);
    store->flushPendingSave();
    written = f.read("snippets.json");
    EXPECT_EQ(written, SnippetJSON::encodeArray(store->snippets(), true));
    EXPECT_TRUE(written.contains(R"("keyCode":0,"label":"Alpha","modifiers":256,"text":"first"})"));
    EXPECT_TRUE(written.contains(R"({"color":"red","id":)"));
    EXPECT_FALSE(written.contains('\n'));

    // The choice is made anew at each save, so removing the last extra member brings the fixed
    // order back.
    snippets[1].extraFields.clear();
    store->setSnippets(snippets);
    store->flushPendingSave();
    EXPECT_EQ(f.read("snippets.json"), SnippetJSON::encodeArray(store->snippets(), false));
}

// A full disk fails every file of the flush; once there is space again, the next flush writes them all and
// nothing is left on the board or in the save error.
TEST(SnippetStoreSavingTest, AFlushAfterSpaceReturnsClearsEveryFailureItReported) {
    StoreTestFolder f;
    f.write("snippets.json", library);
    auto store = f.openStore();
    // Gives the flush a second file to write, since the draft is saved apart from the library and
    // has its own save error.
    store->setDraft(QStringLiteral("unsaved"), QUuid(idB), false);
    appendSnippet(*store, "edit");
    // No path is given, so the failure applies to the draft as well as to the library.
    f.files.fail(Operation::WriteFile, ENOSPC);
    store->flushPendingSave();
    ASSERT_TRUE(store->saveError());
    ASSERT_TRUE(f.statusCenter.lastError());
    EXPECT_TRUE(f.statusCenter.lastError()->contains(QStringLiteral("No space left on device")));

    f.files.clearFailures();
    store->flushPendingSave();

    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(store->saveError(), std::nullopt);
    EXPECT_EQ(store->drafts().saveError(), std::nullopt);
    EXPECT_EQ(f.statusCenter.lastError(), std::nullopt);
}

class SnippetStoreNoticeTest : public testing::Test {
protected:
    // The one shortcut has no modifiers, so loading clears it and posts the notice. The assertions
    // are fatal: if the notice is missing, the test body does not run.
    void SetUp() override {
        folder.write("snippets.json", StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(
                                          idA, "Alpha", "a", R"("keyCode":0)")}));
        store = folder.openStore();
        ASSERT_EQ(folder.statusCenter.lastError(), notice);
        ASSERT_EQ(store->unboundNoticeText(), notice);
    }
    const QString notice = SnippetStore::loadNoticeText(1, 0);
    StoreTestFolder folder;
    // Declared after the folder and therefore destroyed before it, so the store does not outlive
    // what it was opened on.
    std::unique_ptr<SnippetStore> store;
};

TEST_F(SnippetStoreNoticeTest, TheFirstSuccessfulSaveClearsTheNotice) {
    folder.files.fail(Operation::WriteFile, ENOSPC);
    appendSnippet(*store, "edit");
    store->flushPendingSave();
    // A failed save must leave the notice where it is; the failure shows up in the store's save
    // error instead.
    EXPECT_EQ(folder.statusCenter.lastError(), notice);
    EXPECT_EQ(store->unboundNoticeText(), notice);

    folder.files.clearFailures();
    store->flushPendingSave();
    EXPECT_EQ(folder.statusCenter.lastError(), std::nullopt);
    EXPECT_EQ(store->unboundNoticeText(), std::nullopt);
}

TEST_F(SnippetStoreNoticeTest, AnotherMessageOnTheBoardIsLeftAlone) {
    folder.statusCenter.setLastError(QStringLiteral("Something else went wrong."));
    appendSnippet(*store, "edit");
    store->flushPendingSave();
    // The store takes back its own notice only. Its copy is gone after the save, but a message
    // that has replaced it on the board stays.
    EXPECT_EQ(folder.statusCenter.lastError(), "Something else went wrong.");
    EXPECT_EQ(store->unboundNoticeText(), std::nullopt);
}
} // namespace
