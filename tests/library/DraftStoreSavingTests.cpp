/*
 * Checks how a store writes its drafts and how deleted snippets disappear from the disk. The first
 * tests cover the plain save: a temporary file, one backup refresh per launch, the final rename,
 * and a full retry after a failure. Published drafts are then followed until the library file
 * holds their texts. The purge tests start from an id that was marked and finished, and expect
 * save() to remove its text from the drafts file, the backup and the quarantined copies.
 */
#include "tests/library/DraftStoreFolder.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <vector>

namespace {
using Operation = FailingFileOperations::Operation;

const QString idA = DraftStoreFolder::idA;
const QString idB = DraftStoreFolder::idB;
const QUuid a = DraftStoreFolder::uuid(idA);
const QUuid b = DraftStoreFolder::uuid(idB);

// Written in the store's own form, compact with sorted keys, so that a rewritten file can be
// compared with it byte for byte.
const QByteArray onDisk =
    DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"old"}})");
// Not even JSON, which does no harm while drafts.json itself loads. It makes a refresh of the
// backup easy to see.
const QByteArray oldBackup = "older backup";

TEST(DraftStoreSavingTest, WritesCompactSortedJSONAndCreatesNoBackupWithoutAFile) {
    DraftStoreFolder d;
    DraftStore& store = d.open();
    // Nothing has changed yet, so saving must not create a file.
    store.save();
    EXPECT_FALSE(d.exists("drafts.json"));

    // B is set before A, yet A comes first in the file, because the keys are sorted.
    store.setDraft(QStringLiteral("line 1\n\"quoted\" \u00e9"), b);
    store.setDraft(QStringLiteral("x"), a);
    store.setImportedVersion(9, b);
    store.save();

    // The line break and the quotes are escaped, while é is written as its two UTF-8 bytes c3 a9.
    EXPECT_EQ(d.read(),
              DraftStoreFolder::withIDs(R"({"importedVersions":{"$B":9},"pendingPurge":[],"schemaVersion":1,)"
                                        R"("snippets":{"$A":"x","$B":"line 1\n\"quoted\" )") +
                  QByteArray("\xc3\xa9\"}}"));
    // Neither a temporary file nor a backup is left, as there was no older file to copy.
    EXPECT_EQ(d.folder.entries(), QStringList({"drafts.json"}));
    EXPECT_FALSE(store.dirty());
    EXPECT_EQ(d.open().data().snippets.value(idB), QStringLiteral("line 1\n\"quoted\" \u00e9"));
}

TEST(DraftStoreSavingTest, OnlyTheFirstSaveOfALaunchRefreshesTheBackupFromTheOldFile) {
    DraftStoreFolder d;
    d.write("drafts.json", onDisk);
    d.write("drafts.json.bak", oldBackup);
    DraftStore& store = d.open();

    store.setDraft(QStringLiteral("first"), a);
    store.save();
    // The backup now holds the file as it was before this launch.
    EXPECT_EQ(d.read("drafts.json.bak"), onDisk);
    const QByteArray afterFirstSave = d.read();

    store.setDraft(QStringLiteral("second"), a);
    store.save();
    // A refresh on each save would have put "first" here and lost the state from before the
    // launch. The next check shows that the second save did write.
    EXPECT_EQ(d.read("drafts.json.bak"), onDisk);
    EXPECT_NE(d.read(), afterFirstSave);
}

TEST(DraftStoreSavingTest, AfterARecoveryFromTheBackupTheFirstSaveLeavesTheBackupAlone) {
    DraftStoreFolder d;
    // Written back in the program's own form, so a refresh would change the backup.
    const QByteArray backup = DraftStoreFolder::withIDs(
        R"({"snippets":{"$A":"old"},"schemaVersion":1,"pendingPurge":[],"extra":1})");
    d.write("drafts.json", "damaged");
    d.write("drafts.json.bak", backup);
    DraftStore& store = d.open();
    // Opening has already rewritten the file from the backup: the keys are sorted and the unknown
    // "extra" is gone.
    EXPECT_EQ(d.read(), onDisk);

    store.setDraft(QStringLiteral("new"), a);
    store.save();

    // A refresh would copy the rewritten file over the backup and lose the "extra" member that
    // only the backup still has.
    EXPECT_EQ(d.read("drafts.json.bak"), backup);
    EXPECT_EQ(d.open().data().snippets.value(idA), QStringLiteral("new"));
}

TEST(DraftStoreSavingTest, AFailedWriteIsReportedKeepsTheFilesAndIsTriedAgainInFull) {
    struct Case {
        const char* name;
        Operation operation;
        int error;
        const char* pathSuffix;
        const char* errorText;
        // The backup refresh comes right before the final rename.
        bool backupRefreshed;
    };
    // The rows follow the steps of a save. The new content is complete in the temporary file
    // before the backup is touched, so only a failing rename finds the backup already refreshed.
    const std::vector<Case> cases = {
        {"writing the working file", Operation::WriteFile, ENOSPC, "drafts.json.tmp",
         "No space left on device", false},
        {"syncing it", Operation::Synchronize, EIO, "", "Input/output error", false},
        {"closing it", Operation::Close, EDQUOT, "", "Disk quota exceeded", false},
        {"refreshing the backup", Operation::CopyFile, EACCES, "drafts.json.bak.tmp", "Permission denied",
         false},
        {"renaming over the file", Operation::Rename, EXDEV, "drafts.json", "Invalid cross-device link",
         true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        DraftStoreFolder d;
        d.write("drafts.json", onDisk);
        d.write("drafts.json.bak", oldBackup);
        DraftStore& store = d.open();
        store.setDraft(QStringLiteral("new"), a);
        // Armed after opening and editing, so that only the save meets the failure.
        d.folder.files.fail(testCase.operation, testCase.error, testCase.pathSuffix);

        store.save();

        // The store stays dirty, which is what makes the second save write again. saveError()
        // gives the bare reason with a full stop, and the status center the whole sentence around
        // it.
        EXPECT_TRUE(store.dirty());
        EXPECT_EQ(store.saveError(), QString::fromUtf8(testCase.errorText) + QStringLiteral("."));
        EXPECT_EQ(d.lastError(), DraftStoreFolder::reportText(testCase.errorText));
        EXPECT_EQ(d.read(), onDisk);
        EXPECT_EQ(d.read("drafts.json.bak"), testCase.backupRefreshed ? onDisk : oldBackup);
        // The temporary file is removed on failure too.
        EXPECT_FALSE(d.exists("drafts.json.tmp"));

        d.folder.files.clearFailures();
        store.save();

        EXPECT_FALSE(store.dirty());
        EXPECT_EQ(store.saveError(), std::nullopt);
        EXPECT_EQ(d.lastError(), std::nullopt);
        // A failed save does not use up the refresh of this launch. In the rename row the backup
        // was already refreshed, and as the file had not changed since, copying it again would
        // give the same bytes.
        EXPECT_EQ(d.read("drafts.json.bak"), onDisk);
        EXPECT_EQ(d.open().data().snippets.value(idA), QStringLiteral("new"));
    }
}

TEST(DraftStoreSavingTest, APublishedDraftIsWrittenUntilTheLibraryHoldsItsTextUnlessItsIdIsPending) {
    DraftStoreFolder d;
    DraftStore& store = d.open();
    store.setDraft(QStringLiteral("became saved"), a);
    store.setDraft(QStringLiteral("also saved"), b);
    store.save();

    // The library store takes both drafts as saved texts but cannot write its file yet; B is then deleted.
    store.publishDraft(a, QStringLiteral("became saved"));
    store.publishDraft(b, QStringLiteral("also saved"));
    store.setDraft(std::nullopt, a);
    store.setDraft(std::nullopt, b);
    store.markPendingPurge(b);
    store.save();
    // A's text is written although its draft was cleared. B's is held back because its id is
    // pending.
    EXPECT_EQ(d.read(), DraftStoreFolder::withIDs(R"({"pendingPurge":["$B"],"schemaVersion":1,)"
                                                  R"("snippets":{"$A":"became saved"}})"));

    // B returns to the list; a draft in the store wins over a published one.
    store.reconcile({DraftStoreFolder::snippet(idB, "also saved")});
    // A now has both a published text and a newer draft, and the file can hold only one of them.
    store.setDraft(QStringLiteral("edited again"), a);
    store.save();
    EXPECT_EQ(d.read(), DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,)"
                                                  R"("snippets":{"$A":"edited again","$B":"also saved"}})"));

    // The library file was written: the next save leaves the published drafts out.
    const int changesBefore = d.changes;
    // This affects only what the next save writes. The store becomes dirty, but the change
    // callback is not called.
    store.clearPublishedDrafts();
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(d.changes, changesBefore);
    store.save();
    EXPECT_EQ(d.read(), DraftStoreFolder::withIDs(
                            R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"edited again"}})"));
}

// Deliberately not a valid drafts file: it lacks pendingPurge and schemaVersion and has members
// the store does not know. Scrubbing must work on it all the same.
const QByteArray quarantine = DraftStoreFolder::withIDs(
    R"({"importedVersions":{"$A":1,"$B":2},"snippets":{"$B":"q b","$A":"q a"},"zeta":[1,{"y":2,"x":"\u00e9"}],"alpha":true})");
// A is gone from both maps and everything else is kept. The text is still written anew, so keys
// are sorted at each level, "x" before "y", and the escaped é becomes UTF-8 bytes.
const QByteArray scrubbedQuarantine =
    DraftStoreFolder::withIDs(
        R"({"alpha":true,"importedVersions":{"$B":2},"snippets":{"$B":"q b"},"zeta":[1,{"x":")") +
    QByteArray("\xc3\xa9\",\"y\":2}]}");
// The purge took the only imported number, A's 3, and the emptied map is written as an empty
// object.
const QByteArray purged = DraftStoreFolder::withIDs(
    R"({"importedVersions":{},"pendingPurge":[],"schemaVersion":1,"snippets":{"$B":"draft b"}})");

// Each test starts with A purged in memory but not on disk, where its text is still in the drafts
// file, the backup and the quarantine. B keeps its draft throughout.
class DraftStorePurgeTest : public testing::Test {
protected:
    void SetUp() override {
        d.write("drafts.json", DraftStoreFolder::withIDs(
                                   R"({"importedVersions":{"$A":3},"pendingPurge":[],)"
                                   R"("schemaVersion":1,"snippets":{"$A":"draft a","$B":"draft b"}})"));
        d.write("drafts.json.bak",
                DraftStoreFolder::withIDs(
                    R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"older a"}})"));
        d.write("drafts.json.corrupt-1", quarantine);
        // Only copies of the drafts file are scrubbed.
        d.write("versions.json.corrupt-1", quarantine);
        // Contains the whole quarantine name, but not at the start, so it must not match.
        d.write("old-drafts.json.corrupt-1", quarantine);
        DraftStore& store = d.open();
        // A snippet with a draft is deleted: marked, then gone from the library list.
        store.markPendingPurge(a);
        // The set names the snippets still in the library, so A counts as gone and its text may be
        // erased.
        store.finishPurge({b});
    }

    DraftStoreFolder d;
};

TEST_F(DraftStorePurgeTest, TheNextSaveOverwritesTheBackupScrubsQuarantinesAndEndsThePurge) {
    d.store->save();

    EXPECT_EQ(d.read(), purged);
    // The usual first refresh would copy the old drafts file here and so bring A's text back.
    // During a purge the backup gets the new content instead.
    EXPECT_EQ(d.read("drafts.json.bak"), purged);
    EXPECT_EQ(d.read("drafts.json.corrupt-1"), scrubbedQuarantine);
    EXPECT_TRUE(d.store->data().pendingPurge.isEmpty());
    EXPECT_FALSE(d.store->dirty());
    EXPECT_EQ(d.lastError(), std::nullopt);
    EXPECT_EQ(d.read("versions.json.corrupt-1"), quarantine);
    EXPECT_EQ(d.read("old-drafts.json.corrupt-1"), quarantine);
    // The list is exact, so a leftover temporary file would fail the test.
    EXPECT_EQ(d.folder.entries(), QStringList({"drafts.json", "drafts.json.bak", "drafts.json.corrupt-1",
                                               "old-drafts.json.corrupt-1", "versions.json.corrupt-1"}));
}

TEST_F(DraftStorePurgeTest, ASnippetMarkedAgainAfterItReturnedStaysPendingThroughTheSave) {
    // Undo brings the snippet back with its draft; deleting it again marks it anew.
    d.store->reconcile({DraftStoreFolder::snippet(idA, "saved"), DraftStoreFolder::snippet(idB, "saved")});
    // finishPurge in the set-up already discarded A's draft, so reconcile only releases the id and
    // the text has to be set again. Its number 3 does not come back.
    d.store->setDraft(QStringLiteral("draft a"), a);
    d.store->markPendingPurge(a);
    d.store->save();

    // No finishPurge followed the second mark, so this save must not end the purge.
    EXPECT_EQ(d.store->data().pendingPurge, QSet<QUuid>({a}));
    EXPECT_EQ(d.store->draft(a), std::nullopt);
    // The hidden draft is still written next to the pending id, since the snippet may yet return.
    EXPECT_EQ(d.read(),
              DraftStoreFolder::withIDs(R"({"importedVersions":{},"pendingPurge":["$A"],"schemaVersion":1,)"
                                        R"("snippets":{"$A":"draft a","$B":"draft b"}})"));
}

TEST_F(DraftStorePurgeTest, TheBackupGetsTheNewContentFirstAndLosesThePendingIdLast) {
    // The last step, refreshing the backup from the finished file, fails.
    d.folder.files.fail(Operation::CopyFile, EIO, "drafts.json.bak.tmp");
    d.store->save();

    // A's text is already gone from the backup, but its id is still listed there. It disappears
    // only with the last copy, after the quarantine and the drafts file are done.
    const QByteArray stillPending = DraftStoreFolder::withIDs(
        R"({"importedVersions":{},"pendingPurge":["$A"],"schemaVersion":1,"snippets":{"$B":"draft b"}})");
    EXPECT_EQ(d.read("drafts.json.bak"), stillPending);
    EXPECT_EQ(d.read("drafts.json.corrupt-1"), scrubbedQuarantine);
    EXPECT_EQ(d.read(), purged);
    // The drafts file is finished, yet the store stays dirty and keeps the id, so the next save
    // goes through the purge again.
    EXPECT_TRUE(d.store->dirty());
    EXPECT_EQ(d.store->data().pendingPurge, QSet<QUuid>({a}));
    EXPECT_EQ(d.lastError(), DraftStoreFolder::reportText("Input/output error"));

    d.folder.files.clearFailures();
    d.store->save();
    EXPECT_EQ(d.read("drafts.json.bak"), purged);
    EXPECT_FALSE(d.store->dirty());
    EXPECT_EQ(d.store->saveError(), std::nullopt);
}

TEST(DraftStoreScrubTest, AQuarantineThatCannotBeScrubbedIsKeptAndTheOthersAndTheSaveGoOn) {
    struct Case {
        const char* name;
        QByteArray content;
        std::function<void(FailingFileOperations&)> failure;
        QString expectedProblem;
    };
    // Has no full stop at the end, because the expected message continues with one.
    const QString formatProblem = QStringLiteral(
        "The file “drafts.json.corrupt-2” couldn't be opened because it isn't in the correct format");
    // A row without a failure function is refused for its content alone, while the last two have
    // good content and fail only through the armed operation. Deep nesting is accepted when drafts
    // are loaded, but a scrub has to write the whole file back.
    const std::vector<Case> cases = {
        {"not JSON", "{\"snippets\":", {}, formatProblem},
        {"a top level that is not an object", "[{\"snippets\":{}}]", {}, formatProblem},
        {"no snippets object", "{\"snippets\":[]}", {}, formatProblem},
        {"no snippets member", "{\"other\":1}", {}, formatProblem},
        {"nested too deeply to write back",
         "{\"snippets\":{},\"deep\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}",
         {},
         formatProblem},
        {"unreadable", "{\"snippets\":{}}",
         [](FailingFileOperations& files) {
             files.fail(Operation::ReadFile, EACCES, "drafts.json.corrupt-2");
         },
         QStringLiteral("Permission denied")},
        {"cannot be written", "{\"snippets\":{}}",
         [](FailingFileOperations& files) {
             files.fail(Operation::WriteFile, ENOSPC, "drafts.json.corrupt-2.tmp");
         },
         QStringLiteral("No space left on device")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        DraftStoreFolder d;
        d.write("drafts.json",
                DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"a"}})"));
        d.write("drafts.json.corrupt-1", quarantine);
        d.write("drafts.json.corrupt-2", testCase.content);
        DraftStore& store = d.open();
        store.markPendingPurge(a);
        // An empty set means that no snippet is left in the library, so A counts as deleted.
        store.finishPurge({});
        // Calling an empty std::function would throw, so rows without one skip this.
        if (testCase.failure)
            testCase.failure(d.folder.files);

        store.save();

        // The refused file keeps its exact bytes, and the one beside it is scrubbed all the same.
        EXPECT_EQ(d.read("drafts.json.corrupt-2"), testCase.content);
        EXPECT_EQ(d.read("drafts.json.corrupt-1"), scrubbedQuarantine);
        EXPECT_EQ(d.lastError(), QStringLiteral("Could not scrub snippet drafts at ") +
                                     d.path("drafts.json.corrupt-2") + QStringLiteral(": ") +
                                     testCase.expectedProblem + QStringLiteral(". The quarantine was kept."));
        // The problem reaches the status center but does not count as a failed save: the store is
        // clean, saveError() is empty and the purge has ended.
        EXPECT_FALSE(store.dirty());
        EXPECT_EQ(store.saveError(), std::nullopt);
        EXPECT_TRUE(store.data().pendingPurge.isEmpty());
        // Unlike in the fixture above, importedVersions is absent, because the loaded file had
        // none.
        EXPECT_EQ(d.read(), QByteArray(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{}})"));
    }
}

TEST_F(DraftStorePurgeTest, AFolderThatCannotBeListedKeepsEveryQuarantineAndTheSaveGoesOn) {
    // The quarantines are found by listing the folder, so without a listing none of them can be
    // scrubbed.
    d.folder.files.fail(Operation::ListDirectory, EMFILE);

    d.store->save();

    EXPECT_EQ(d.read("drafts.json.corrupt-1"), quarantine);
    EXPECT_EQ(d.lastError(),
              QStringLiteral("Could not inspect quarantined snippet drafts: Too many open files. "
                             "The quarantines were kept."));
    // The drafts file itself is purged as usual, and the store counts as saved.
    EXPECT_EQ(d.read(), purged);
    EXPECT_FALSE(d.store->dirty());
}

TEST_F(DraftStorePurgeTest, ASnippetThatIsStillInTheLibraryKeepsItsDraftInTheQuarantines) {
    // B goes through the same mark and finish as A did, but this time its id is in the set of
    // remaining snippets.
    d.store->markPendingPurge(b);
    d.store->finishPurge({b});
    d.store->save();

    // Only ids that left the library are scrubbed; B was pending but is still in the list.
    EXPECT_EQ(d.read("drafts.json.corrupt-1"), scrubbedQuarantine);
    // The save ends the purge for both ids, and B's draft is written as before.
    EXPECT_EQ(d.read(), purged);
}

} // namespace
