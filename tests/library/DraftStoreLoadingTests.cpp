#include "tests/library/DraftStoreFolder.h"

#include <QMap>
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {
using Operation = FailingFileOperations::Operation;

const QByteArray goodFile = DraftStoreFolder::withIDs(
    R"({"importedVersions":{"$A":2},"pendingPurge":["$C"],"schemaVersion":1,"snippets":{"$A":"draft a","$B":"draft b"}})");
const QByteArray goodBackup =
    DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$B":"from backup"}})");
const QByteArray notJSON = "{\"snippets\":";

const QString idA = DraftStoreFolder::idA;
const QString idB = DraftStoreFolder::idB;

TEST(DraftStoreLoadingTest, EveryDamagedFileRowLeavesTheExpectedFilesStateAndMessage) {
    enum class Message { Unchanged, Recovered, Removed, Report };
    struct Failure {
        Operation operation;
        int error;
        const char* pathSuffix;
    };
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        std::optional<QByteArray> backup;
        std::optional<Failure> failure;
        QMap<QString, QString> expectedDrafts;
        bool writable;
        Message message;
        // The system's text of the failure, for Report.
        const char* errorText;
        bool quarantined;
        // "drafts.json" afterwards; none when it must be gone.
        std::optional<QByteArray> expectedFile;
    };
    const std::vector<Case> cases = {
        {"no file", {}, {}, {}, {}, true, Message::Unchanged, "", false, {}},
        {"a file that decodes",
         goodFile,
         goodBackup,
         {},
         {{idA, "draft a"}, {idB, "draft b"}},
         true,
         Message::Unchanged,
         "",
         false,
         goodFile},
        {"a file that cannot be read",
         goodFile,
         goodBackup,
         Failure{Operation::ReadFile, EACCES, "drafts.json"},
         {},
         false,
         Message::Report,
         "Permission denied",
         false,
         goodFile},
        {"undecodable with a backup that decodes",
         notJSON,
         goodBackup,
         {},
         {{idB, "from backup"}},
         true,
         Message::Recovered,
         "",
         true,
         goodBackup},
        {"undecodable without a backup", notJSON, {}, {}, {}, true, Message::Removed, "", true, {}},
        {"undecodable with an undecodable backup",
         notJSON,
         QByteArray("[]"),
         {},
         {},
         true,
         Message::Removed,
         "",
         true,
         {}},
        {"the quarantine copy fails",
         notJSON,
         goodBackup,
         Failure{Operation::CopyFile, ENOSPC, "drafts.json"},
         {},
         false,
         Message::Report,
         "No space left on device",
         false,
         notJSON},
        {"reading the backup fails",
         notJSON,
         goodBackup,
         Failure{Operation::ReadFile, EIO, "drafts.json.bak"},
         {},
         false,
         Message::Report,
         "Input/output error",
         true,
         notJSON},
        {"writing the backup's content back fails",
         notJSON,
         goodBackup,
         Failure{Operation::Rename, EXDEV, "drafts.json"},
         {},
         false,
         Message::Report,
         "Invalid cross-device link",
         true,
         notJSON},
        {"removing the undecodable file fails",
         notJSON,
         {},
         Failure{Operation::Remove, EBUSY, "drafts.json"},
         {},
         false,
         Message::Report,
         "Device or resource busy",
         true,
         notJSON},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        DraftStoreFolder d;
        if (testCase.file)
            d.write("drafts.json", *testCase.file);
        if (testCase.backup)
            d.write("drafts.json.bak", *testCase.backup);
        if (testCase.failure)
            d.folder.files.fail(testCase.failure->operation, testCase.failure->error,
                                testCase.failure->pathSuffix);
        d.folder.statusCenter.setLastError(QStringLiteral("earlier message"));

        DraftStore& store = d.open();

        EXPECT_EQ(store.data().snippets, testCase.expectedDrafts);
        EXPECT_EQ(store.isWritable(), testCase.writable);
        EXPECT_FALSE(store.dirty());
        const QStringList quarantines = d.quarantines();
        ASSERT_EQ(quarantines.size(), testCase.quarantined ? 1 : 0);
        const QString quarantine = testCase.quarantined ? d.path(quarantines.first()) : QString();
        if (testCase.quarantined) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^drafts\\.json\\.corrupt-[0-9A-F]{8}-[0-9A-F]{4}-["
                                                          "0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                            .match(quarantines.first())
                            .hasMatch())
                << quarantines.first().toStdString();
            EXPECT_EQ(d.folder.read(quarantines.first()), *testCase.file);
        }
        switch (testCase.message) {
        case Message::Unchanged:
            EXPECT_EQ(d.lastError(), QStringLiteral("earlier message"));
            break;
        case Message::Recovered:
            EXPECT_EQ(d.lastError(),
                      QStringLiteral("Recovered snippet drafts from drafts.json.bak. The original was "
                                     "saved at ") +
                          quarantine + QStringLiteral("."));
            break;
        case Message::Removed:
            EXPECT_EQ(d.lastError(),
                      QStringLiteral("Could not load snippet drafts. The original was saved at ") +
                          quarantine + QStringLiteral(". Your saved snippets are unchanged."));
            break;
        case Message::Report:
            EXPECT_EQ(d.lastError(), DraftStoreFolder::reportText(testCase.errorText));
            EXPECT_EQ(store.saveError(), QString::fromUtf8(testCase.errorText) + QStringLiteral("."));
            break;
        }
        if (testCase.message != Message::Report) {
            EXPECT_EQ(store.saveError(), std::nullopt);
        }
        if (testCase.expectedFile) {
            EXPECT_EQ(d.read(), *testCase.expectedFile);
        } else {
            EXPECT_FALSE(d.exists("drafts.json"));
        }
        // Loading never changes the backup, and leaves no working file behind.
        if (testCase.backup) {
            EXPECT_EQ(d.read("drafts.json.bak"), *testCase.backup);
        }
        EXPECT_FALSE(d.exists("drafts.json.tmp"));
    }
}

TEST(DraftStoreLoadingTest, AFileBreakingAnyRuleIsCorruptAsAWholeAndReplacedFromTheBackup) {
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
        ASSERT_EQ(d.quarantines().size(), 1);
        EXPECT_EQ(d.folder.read(d.quarantines().first()), corrupt);
        EXPECT_EQ(d.lastError(),
                  QStringLiteral("Recovered snippet drafts from drafts.json.bak. The original was "
                                 "saved at ") +
                      d.path(d.quarantines().first()) + QStringLiteral("."));
        EXPECT_EQ(d.read(), goodBackup);
    }
}

TEST(DraftStoreLoadingTest, OptionalAndUnknownMembersAreAcceptedAsTheyStand) {
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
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
        EXPECT_TRUE(d.quarantines().isEmpty());
        EXPECT_EQ(d.lastError(), std::nullopt);
    }
}

TEST(DraftStoreLoadingTest, AStoreThatCouldNotLoadChangesAndWritesNothing) {
    DraftStoreFolder d;
    const QByteArray original =
        DraftStoreFolder::withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"x"}})");
    d.write("drafts.json", original);
    d.folder.files.fail(Operation::ReadFile, EACCES, "drafts.json");
    DraftStore& store = d.open();
    d.folder.files.clearFailures();

    store.setDraft(QStringLiteral("new"), DraftStoreFolder::uuid(idB));
    store.setImportedVersion(1, DraftStoreFolder::uuid(idB));
    store.dropDraftsEqualToSaved({DraftStoreFolder::snippet(idA, "x")});
    store.save();

    EXPECT_EQ(store.draft(DraftStoreFolder::uuid(idB)), std::nullopt);
    EXPECT_EQ(d.read(), original);
    EXPECT_FALSE(d.exists("drafts.json.bak"));
    EXPECT_EQ(d.lastError(), DraftStoreFolder::reportText("Permission denied"));
}

} // namespace
