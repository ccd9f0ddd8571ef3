/*
 * Checks what opening a store does with the file it finds. A file that breaks a rule is
 * quarantined whole and replaced from the backup, while unknown or absent optional members are
 * accepted. A file that cannot be read at all leaves a store that ignores edits and saves. The
 * tests write the files first, open the store, and then compare its data, the folder and the
 * reported error.
 */
#include "tests/library/DraftStoreFolder.h"

#include <QMap>
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {
using Operation = FailingFileOperations::Operation;

const QByteArray goodFile = DraftStoreFolder::withIDs(
    R"({"importedVersions":{"$A":2},"pendingPurge":["$C"],"schemaVersion":1,"snippets":{"$A":"draft a","$B":"draft b"}})");
// Holds a text that no damaged file contains, so finding it in the store shows that the backup was
// read. It is already compact with sorted keys, the form in which the store writes.
const QByteArray goodBackup =
    DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$B":"from backup"}})");
const QByteArray notJSON = "{\"snippets\":";

const QString idA = DraftStoreFolder::idA;
const QString idB = DraftStoreFolder::idB;

TEST(DraftStoreLoadingTest, AFileBreakingAnyRuleIsCorruptAsAWholeAndReplacedFromTheBackup) {
    // Nearly all rows are a valid file with one rule broken, and no valid part of them may
    // survive: in the first row the good draft for A is lost along with the stray number for B.
    // The invalid byte 0xff is appended after withIDs, because the conversion through QString
    // would replace it with a valid character.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"imported number for a snippet without a draft",
         DraftStoreFolder::withIDs(
             R"({"importedVersions":{"$B":1},"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"x"}})")},
        {"imported number 0",
         DraftStoreFolder::withIDs(
             R"({"importedVersions":{"$A":0},"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"x"}})")},
        {"imported number that is not an integer",
         DraftStoreFolder::withIDs(
             R"({"importedVersions":{"$A":1.5},"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"x"}})")},
        {"schema version 2",
         DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":2,"snippets":{}})")},
        {"a draft key that is not a UUID text",
         DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"A":"x"}})")},
        {"a draft that is not text",
         DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":3}})")},
        {"a pending id that is not a UUID text",
         DraftStoreFolder::withIDs(R"({"pendingPurge":["$A","x"],"schemaVersion":1,"snippets":{}})")},
        {"no pendingPurge", DraftStoreFolder::withIDs(R"({"schemaVersion":1,"snippets":{}})")},
        {"no schemaVersion", DraftStoreFolder::withIDs(R"({"pendingPurge":[],"snippets":{}})")},
        {"no snippets", DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1})")},
        {"a top level that is an array", "[]"},
        {"text that is not UTF-8",
         DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":")") +
             "\xff\"}}"},
        {"an empty file", ""},
    };
    for (const auto& [name, corrupt] : cases) {
        SCOPED_TRACE(name);
        DraftStoreFolder d;
        d.write("drafts.json", corrupt);
        d.write("drafts.json.bak", goodBackup);

        const DraftStore& store = d.open();

        EXPECT_EQ(store.data().snippets, (QMap<QString, QString>{{idB, "from backup"}}));
        // An assertion that stops the test, since the next line takes the first element of this
        // list.
        ASSERT_EQ(d.quarantines().size(), 1);
        // The damaged bytes are kept exactly, even when the file is empty.
        EXPECT_EQ(d.folder.read(d.quarantines().first()), corrupt);
        // The message holds the full path of the quarantine, whose name the test takes from the
        // folder listing.
        EXPECT_EQ(d.lastError(),
                  QStringLiteral("Recovered snippet drafts from drafts.json.bak. The original was "
                                 "saved at ") +
                      d.path(d.quarantines().first()) + QStringLiteral("."));
        // The recovered drafts are already back in drafts.json after opening, without a call to
        // save().
        EXPECT_EQ(d.read(), goodBackup);
    }
}

TEST(DraftStoreLoadingTest, OptionalAndUnknownMembersAreAcceptedAsTheyStand) {
    // Deep enough to exhaust the stack of a parser that recurses without a limit. The loader must
    // get past this member and still find the draft.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // An absent importedVersions and a null one both load as nullopt, so nothing later can tell
    // them apart.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"no importedVersions",
         DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"x"}})")},
        {"a null importedVersions",
         DraftStoreFolder::withIDs(
             R"({"importedVersions":null,"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"x"}})")},
        {"unknown members",
         DraftStoreFolder::withIDs(
             R"({"future":{"a":[1]},"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"x"}})")},
        {"a deeply nested unknown member",
         DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"x"},"z":)") +
             deep + "}"},
    };
    for (const auto& [name, json] : cases) {
        SCOPED_TRACE(name);
        DraftStoreFolder d;
        d.write("drafts.json", json);

        const DraftStore& store = d.open();

        EXPECT_EQ(store.data().snippets, (QMap<QString, QString>{{idA, "x"}}));
        EXPECT_EQ(store.data().importedVersions, std::nullopt);
        // An unknown member is no reason to quarantine the file or to report anything.
        EXPECT_TRUE(d.quarantines().isEmpty());
        EXPECT_EQ(d.lastError(), std::nullopt);
    }
}

TEST(DraftStoreLoadingTest, AStoreThatCouldNotLoadChangesAndWritesNothing) {
    DraftStoreFolder d;
    const QByteArray original =
        DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"x"}})");
    d.write("drafts.json", original);
    // Armed before open(), because loading happens there, and cleared right after. From then on
    // the disk works, so if nothing is written it is the store that holds back.
    d.folder.files.fail(Operation::ReadFile, EACCES, "drafts.json");
    DraftStore& store = d.open();
    d.folder.files.clearFailures();

    // In a loaded store each of these would count as a change: a new draft, a number for it, and
    // the removal of A's draft, which equals the saved text.
    store.setDraft(QStringLiteral("new"), DraftStoreFolder::uuid(idB));
    store.setImportedVersion(1, DraftStoreFolder::uuid(idB));
    store.dropDraftsEqualToSaved({DraftStoreFolder::snippet(idA, "x")});
    store.save();

    EXPECT_EQ(store.draft(DraftStoreFolder::uuid(idB)), std::nullopt);
    // A read that was denied says nothing about the content. Writing now would replace drafts that
    // the store has never seen.
    EXPECT_EQ(d.read(), original);
    EXPECT_FALSE(d.exists("drafts.json.bak"));
    // The load error is still the last one reported after the ignored edits and the save.
    EXPECT_EQ(d.lastError(), DraftStoreFolder::reportText("Permission denied"));
}

} // namespace
