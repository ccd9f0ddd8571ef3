/*
 * Exercises the edits of an open draft store in memory: setting and clearing drafts and imported
 * version numbers, dropping drafts that match saved texts, and the purge cycle of marking,
 * reconciling and finishing. The tests share a folder fixture whose counter rises with each change
 * callback, so that an edit without effect can be told from a real one. Several tests also save
 * and compare the bytes, because an edit must not leave a combination that the loader rejects.
 */
#include "tests/library/DraftStoreFolder.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {
// The order matters: the ids from the header are initialised before these copies, and the UUIDs
// below are parsed from the copies.
const QString idA = DraftStoreFolder::idA;
const QString idB = DraftStoreFolder::idB;
const QUuid a = DraftStoreFolder::uuid(idA);
const QUuid b = DraftStoreFolder::uuid(idB);

using Numbers = QMap<QString, qint64>;

class DraftStoreEditingTest : public testing::Test {
protected:
    // A store holding a draft for A with imported version 4 and a draft for B.
    DraftStore& openWithDrafts() {
        // The file has to exist before open(), because the store loads it there.
        d.write("drafts.json", DraftStoreFolder::withIDs(
                                   R"({"importedVersions":{"$A":4},"pendingPurge":[],)"
                                   R"("schemaVersion":1,"snippets":{"$A":"draft a","$B":"draft b"}})"));
        return d.open();
    }

    DraftStoreFolder d;
};

TEST_F(DraftStoreEditingTest, SettingADraftChangesOnlyWhenTheTextDiffers) {
    DraftStore& store = d.open();

    // Clearing a draft that does not exist neither notifies nor makes the store dirty.
    store.setDraft(std::nullopt, a);
    EXPECT_EQ(d.changes, 0);
    EXPECT_FALSE(store.dirty());

    store.setDraft(QStringLiteral("caf\u00e9"), a);
    EXPECT_EQ(d.changes, 1);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.draft(a), QStringLiteral("caf\u00e9"));

    // The same text twice, also in its decomposed form, is no change.
    store.setDraft(QStringLiteral("caf\u00e9"), a);
    store.setDraft(QStringLiteral("cafe\u0301"), a);
    EXPECT_EQ(d.changes, 1);

    // Two more real changes, the replacement and the removal, take the count from 1 to 3.
    store.setDraft(QStringLiteral("other"), a);
    store.setDraft(std::nullopt, a);
    EXPECT_EQ(d.changes, 3);
    EXPECT_EQ(store.draft(a), std::nullopt);
    EXPECT_TRUE(store.data().snippets.isEmpty());
}

TEST_F(DraftStoreEditingTest, ImportedNumbersNeedADraftAndTheMapDisappearsWithItsLastEntry) {
    DraftStore& store = openWithDrafts();

    // Three calls without effect, each for its own reason: C has no draft, B has no number to
    // clear, and A already has 4.
    store.setImportedVersion(7, DraftStoreFolder::uuid(DraftStoreFolder::idC));
    store.setImportedVersion(std::nullopt, b);
    store.setImportedVersion(4, a);
    EXPECT_EQ(d.changes, 0);

    store.setImportedVersion(2, b);
    EXPECT_EQ(store.data().importedVersions, (Numbers{{idA, 4}, {idB, 2}}));
    // Clearing A leaves B's 2 in the map. Clearing B then empties it, and the map itself becomes
    // nullopt, which is why the saved file has no importedVersions member.
    store.setImportedVersion(std::nullopt, a);
    store.setImportedVersion(std::nullopt, b);
    EXPECT_EQ(d.changes, 3);
    EXPECT_EQ(store.data().importedVersions, std::nullopt);

    store.save();
    EXPECT_EQ(d.read(),
              DraftStoreFolder::withIDs(
                  R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"draft a","$B":"draft b"}})"));
}

TEST_F(DraftStoreEditingTest, NumbersBelowOneAreNeverRecordedSoTheFileStaysReadable) {
    DraftStore& store = openWithDrafts();

    // The loader treats an imported number of 0 as corruption of the whole file, so such a number
    // must not get in. The refused -3 does not clear A's entry either, which stays at 4.
    store.setImportedVersion(0, b);
    store.setImportedVersion(-3, a);

    EXPECT_EQ(d.changes, 0);
    EXPECT_EQ(store.data().importedVersions, (Numbers{{idA, 4}}));
}

TEST_F(DraftStoreEditingTest, RemovingADraftTakesItsImportedNumberAlongSoTheFileStaysReadable) {
    DraftStore& store = openWithDrafts();

    // A number without a draft would make the file corrupt on the next load, so A's 4 has to go
    // with its text.
    store.setDraft(std::nullopt, a);
    store.save();

    EXPECT_EQ(store.data().importedVersions, std::nullopt);
    EXPECT_EQ(d.read(), DraftStoreFolder::withIDs(
                            R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$B":"draft b"}})"));
    // Opening the file again shows that the loader accepts what was saved.
    EXPECT_EQ(d.open().data().snippets, (QMap<QString, QString>{{idB, "draft b"}}));
}

TEST_F(DraftStoreEditingTest, DraftsEqualToTheSavedTextAreDroppedWithTheirImportedNumbers) {
    DraftStore& store = openWithDrafts();

    // B's draft differs from its saved text, and A is not in the list, so there is nothing to
    // compare it with and it stays.
    store.dropDraftsEqualToSaved({DraftStoreFolder::snippet(idB, "saved b")});
    EXPECT_EQ(d.changes, 0);

    // Canonically equivalent texts are equal.
    d.write("drafts.json",
            DraftStoreFolder::withIDs(R"({"importedVersions":{"$A":4},"pendingPurge":[],)"
                                      R"("schemaVersion":1,"snippets":{"$A":"caf\u00e9","$B":"b"}})"));
    // This destroys the first store, so the earlier reference must not be used from here on. The
    // change counter carries over and is still 0.
    DraftStore& reopened = d.open();
    reopened.dropDraftsEqualToSaved({DraftStoreFolder::snippet(idB, "saved b"),
                                     DraftStoreFolder::snippet(idA, QStringLiteral("cafe\u0301"))});

    // The draft and its number go in a single change.
    EXPECT_EQ(d.changes, 1);
    EXPECT_EQ(reopened.data().snippets, (QMap<QString, QString>{{idB, "b"}}));
    EXPECT_EQ(reopened.data().importedVersions, std::nullopt);
}

TEST_F(DraftStoreEditingTest, APendingIdHasNoDraftAndIgnoresNewOnesUntilItReturnsToTheList) {
    DraftStore& store = openWithDrafts();

    // Marking hides the draft but does not discard it: the text and the number 4 are held back
    // until the id returns or the purge is finished.
    store.markPendingPurge(a);
    EXPECT_EQ(d.changes, 1);
    EXPECT_EQ(store.draft(a), std::nullopt);
    store.setDraft(QStringLiteral("ignored"), a);
    store.setDraft(std::nullopt, a);
    EXPECT_EQ(d.changes, 1);

    // Other snippets in the list do not release it; its own return does, with the draft intact.
    store.reconcile({DraftStoreFolder::snippet(idB, "b")});
    EXPECT_EQ(d.changes, 1);
    store.reconcile({DraftStoreFolder::snippet(idB, "b"), DraftStoreFolder::snippet(idA, "a")});
    EXPECT_EQ(d.changes, 2);
    EXPECT_EQ(store.draft(a), QStringLiteral("draft a"));
    EXPECT_EQ(store.data().importedVersions, (Numbers{{idA, 4}}));
}

TEST_F(DraftStoreEditingTest, FinishingAPurgeRemovesOnlyDraftsOfIdsThatLeftTheLibrary) {
    DraftStore& store = openWithDrafts();
    // Neither id is pending yet, so there is nothing to finish.
    store.finishPurge({a, b});
    EXPECT_EQ(d.changes, 0);

    store.markPendingPurge(a);
    store.markPendingPurge(b);
    // The set names the ids still in the library. A is missing from it and loses its draft for
    // good, while B gets its draft back.
    store.finishPurge({b});

    // Two marks and one finish. Both ids stay pending, since ending the purge is left to the next
    // save.
    EXPECT_EQ(d.changes, 3);
    EXPECT_EQ(store.data().snippets, (QMap<QString, QString>{{idB, "draft b"}}));
    // The emptied map stays until the next save and is written as an empty object.
    EXPECT_EQ(store.data().importedVersions, Numbers());
    EXPECT_EQ(store.data().pendingPurge, (QSet<QUuid>{a, b}));
}

} // namespace
