/*
 * Runs one table of damaged files and failing file operations against two stores, the drafts and
 * the history. A SideFile supplies sample contents and message wording, and its open function
 * wraps the real store in an OpenedStore of callbacks, so the test body needs no knowledge of the
 * store's type. For each case the test writes the files, arms the failure and opens the store,
 * then compares folder, message and state. It ends by clearing the failure and saving, which shows
 * whether the store is truly writable or read-only.
 */
#include "library/DraftStore.h"
#include "library/VersionStore.h"
#include "tests/library/StoreTestFolder.h"

#include <QRegularExpression>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {
using Operation = FailingFileOperations::Operation;

// This id is used in the sample files and the other in the sample backups, so the loaded content
// tells which of the two was read.
const QString idA = QStringLiteral("AAAAAAAA-1111-4111-8111-111111111111");
const QString idB = QStringLiteral("BBBBBBBB-2222-4222-8222-222222222222");

// Lets the samples stay readable raw strings, with $A and $B standing for the ids.
QByteArray withIDs(const char* json) {
    return QString::fromUtf8(json)
        .replace(QStringLiteral("$A"), idA)
        .replace(QStringLiteral("$B"), idB)
        .toUtf8();
}

// A store as the table sees it, whichever file it keeps.
struct OpenedStore {
    // The callbacks capture the store's shared pointer, so they keep it alive as long as the
    // OpenedStore exists.
    std::function<bool()> writable;
    std::function<bool()> dirty;
    std::function<std::optional<QString>()> saveError;
    // Whether the store's content is what these bytes decode to; none means empty.
    std::function<bool(const std::optional<QByteArray>&)> holds;
    // Makes a change and saves.
    std::function<void()> changeAndSave;
    // Whether the bytes hold that change.
    std::function<bool(const QByteArray&)> holdsChange;
};

// One kind of side file: its name, sample contents and the words of its messages.
struct SideFile {
    QString name;
    QByteArray goodFile;
    QByteArray goodBackup;
    QString subject;
    // Ends the message when a damaged file was set aside and the store started empty; the next
    // field ends the one for a failed operation.
    QString unchangedAfterRemoval;
    QString separateAfterFailure;
    // The two stores word a failed recovery differently: the history names the quarantined copy,
    // the drafts give the system's error.
    bool namesQuarantineWhenRecoveryFails;
    // The second argument receives the store as a shared_ptr<void>, which still destroys it
    // correctly although the caller does not know its type.
    std::function<OpenedStore(StoreTestFolder&, std::shared_ptr<void>&)> open;
};

SideFile draftsFile() {
    return {
        QStringLiteral("drafts.json"),
        withIDs(R"({"importedVersions":{"$A":2},"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":"a"}})"),
        withIDs(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$B":"from backup"}})"),
        QStringLiteral("snippet drafts"),
        QStringLiteral("Your saved snippets are unchanged."),
        QStringLiteral("Your saved snippets are separate."),
        false,
        [](StoreTestFolder& f, std::shared_ptr<void>& keep) {
            auto store = std::make_shared<DraftStore>(f.pathOf("drafts.json"), f.statusCenter, f.files);
            keep = store;
            return OpenedStore{[store] { return store->isWritable(); },
                               [store] { return store->dirty(); },
                               [store] { return store->saveError(); },
                               [store](const std::optional<QByteArray>& bytes) {
                                   // The decoded result is used without a check, so the samples
                                   // passed in have to decode.
                                   return store->data() ==
                                          (bytes ? *DraftStore::decodeFile(*bytes) : DraftStore::File());
                               },
                               [store] {
                                   // Where the backup was loaded this replaces the draft "from
                                   // backup"; in the other cases it adds one.
                                   store->setDraft(QStringLiteral("changed"), QUuid::fromString(idB));
                                   store->save();
                               },
                               [](const QByteArray& bytes) {
                                   const auto file = DraftStore::decodeFile(bytes);
                                   // The lookup uses the id as text, so it also holds the store to
                                   // writing ids in upper case without braces.
                                   return file && file->snippets.value(idB) == QStringLiteral("changed");
                               }};
        }};
}

// In both samples nextNumber is one past the highest version number: versions 1 and 2 give 3, and
// version 4 gives 5. The dates end in .5, which a double holds exactly, so comparing the data
// cannot fail on rounding.
SideFile versionsFile() {
    return {
        QStringLiteral("versions.json"),
        withIDs(
            R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$A":{"baselineTaken":true,"nextNumber":3,)"
            R"("versions":[{"date":800000000.5,"kind":"saved","number":1,"text":"v"},)"
            R"({"date":800000000.5,"kind":"baseline","number":2,"text":"v"}]}}})"),
        withIDs(
            R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"$B":{"baselineTaken":true,"nextNumber":5,)"
            R"("versions":[{"date":800000000.5,"kind":"imported","number":4,"text":"from backup"}]}}})"),
        QStringLiteral("snippet history"),
        QStringLiteral("Your snippets are unchanged."),
        QStringLiteral("Your snippet library is separate."),
        true,
        [](StoreTestFolder& f, std::shared_ptr<void>& keep) {
            auto store = std::make_shared<VersionStore>(f.pathOf("versions.json"), f.scheduler,
                                                        f.statusCenter, f.files);
            keep = store;
            return OpenedStore{[store] { return store->writable(); },
                               [store] { return store->dirty(); },
                               [store] { return store->saveError(); },
                               [store](const std::optional<QByteArray>& bytes) {
                                   return store->data() ==
                                          (bytes ? *VersionStore::decodeFile(*bytes) : VersionStore::File());
                               },
                               [store, &f] {
                                   // The folder is captured by reference, so this callback must
                                   // not outlive it. The test declares the folder first in each
                                   // round, and so destroys it last.
                                   VersionStore::File changed = store->data();
                                   // Adds the entry if the id is absent. 40 differs from the 3 and
                                   // 5 of the samples, so finding it in the file proves that this
                                   // save wrote it.
                                   changed.snippets[idB].nextNumber = 40;
                                   store->setData(changed);
                                   store->markChanged();
                                   store->save(f.pathOf("snippets.json"));
                               },
                               [](const QByteArray& bytes) {
                                   const auto file = VersionStore::decodeFile(bytes);
                                   return file && file->snippets.value(idB).nextNumber == 40;
                               }};
        }};
}

class SideFileLoadingTest : public testing::TestWithParam<SideFile> {};

TEST_P(SideFileLoadingTest, EveryDamagedFileKeepsACopyAndEndsRestoredEmptyOrReadOnly) {
    const SideFile& kind = GetParam();
    // Unchanged means the earlier message stays. Recovered and Removed tell of a damaged file that
    // was dealt with, by its backup or by starting empty. Reported is an operation that failed
    // before a quarantined copy existed, RecoveryFailed one that failed after.
    enum class Message { Unchanged, Recovered, Removed, Reported, RecoveryFailed };
    enum class Content { Empty, File, Backup };
    // Kept means the original bytes are still in place, decodable or not. Gone needs no check of
    // its own, as the list of entries covers it.
    enum class FileAfter { Kept, Backup, Gone };
    struct Failure {
        // With an empty suffix the failure hits the file itself but not its backup or its
        // quarantined copy, whose names end differently.
        Operation operation;
        int error;
        // Appended to the file's name; the failure hits paths ending in it.
        const char* suffix;
        // The system's words for the error, without the full stop that saveError is expected to
        // add.
        const char* text;
    };
    struct Case {
        const char* name;
        // 'g' good, 'u' undecodable, 0 none
        char file;
        char backup;
        std::optional<Failure> failure;
        Message message;
        bool writable;
        Content content;
        FileAfter fileAfter;
        // F the file, B its backup, Q the quarantined copy.
        const char* entries;
    };
    // Rows with a failure agree on the outcome: the store is empty and read-only, and the file is
    // kept. Q shows how far recovery came: it is missing when reading or copying the file failed,
    // and present when a later step did. A file that cannot be read is not taken for damaged, so
    // it gets no copy. No letter stands for the temporary file, so one left behind by a failed
    // rename would fail the comparison.
    const std::vector<Case> cases = {
        {"no file", 0, 0, {}, Message::Unchanged, true, Content::Empty, FileAfter::Gone, ""},
        {"a file that decodes", 'g', 'g', {}, Message::Unchanged, true, Content::File, FileAfter::Kept, "FB"},
        {"a file that cannot be read", 'g', 'g',
         Failure{Operation::ReadFile, EACCES, "", "Permission denied"}, Message::Reported, false,
         Content::Empty, FileAfter::Kept, "FB"},
        {"undecodable with a backup that decodes",
         'u',
         'g',
         {},
         Message::Recovered,
         true,
         Content::Backup,
         FileAfter::Backup,
         "FBQ"},
        {"undecodable without a backup",
         'u',
         0,
         {},
         Message::Removed,
         true,
         Content::Empty,
         FileAfter::Gone,
         "Q"},
        {"undecodable with an undecodable backup",
         'u',
         'u',
         {},
         Message::Removed,
         true,
         Content::Empty,
         FileAfter::Gone,
         "BQ"},
        {"the quarantine copy fails", 'u', 'g',
         Failure{Operation::CopyFile, ENOSPC, "", "No space left on device"}, Message::Reported, false,
         Content::Empty, FileAfter::Kept, "FB"},
        {"reading the backup fails", 'u', 'g',
         Failure{Operation::ReadFile, EIO, ".bak", "Input/output error"}, Message::RecoveryFailed, false,
         Content::Empty, FileAfter::Kept, "FBQ"},
        {"writing the backup's content back fails", 'u', 'g',
         Failure{Operation::WriteFile, EROFS, ".tmp", "Read-only file system"}, Message::RecoveryFailed,
         false, Content::Empty, FileAfter::Kept, "FBQ"},
        {"putting the backup's content in place fails", 'u', 'g',
         Failure{Operation::Rename, EXDEV, "", "Invalid cross-device link"}, Message::RecoveryFailed, false,
         Content::Empty, FileAfter::Kept, "FBQ"},
        {"removing the undecodable file fails", 'u', 0,
         Failure{Operation::Remove, EBUSY, "", "Device or resource busy"}, Message::RecoveryFailed, false,
         Content::Empty, FileAfter::Kept, "FQ"},
    };
    // JSON cut off after a colon, as a partly written file might end.
    const QByteArray undecodable = "{\"snippets\":";
    const QString backupName = kind.name + QStringLiteral(".bak");
    const auto bytesOf = [&](char which) { return which == 'g' ? kind.goodFile : undecodable; };
    // For the drafts and EACCES this gives "Could not save or load snippet drafts: Permission
    // denied. Your saved snippets are separate."
    const auto reported = [&](const char* text) {
        return QStringLiteral("Could not save or load ") + kind.subject + QStringLiteral(": ") +
               QString::fromUtf8(text) + QStringLiteral(". ") + kind.separateAfterFailure;
    };
    // The UUID must be in upper case and end the name, so a file with anything added after it is
    // not accepted as a quarantined copy.
    const QRegularExpression quarantinePattern(
        QLatin1Char('^') + QRegularExpression::escape(kind.name) +
        QStringLiteral("\\.corrupt-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                       "[0-9A-F]{4}-[0-9A-F]{12}$"));
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StoreTestFolder f;
        if (testCase.file)
            f.write(kind.name, bytesOf(testCase.file));
        const QByteArray backup = testCase.backup == 'g' ? kind.goodBackup : undecodable;
        if (testCase.backup)
            f.write(backupName, backup);
        // Armed after the samples are written and before the store opens, so that it strikes
        // during loading.
        if (testCase.failure)
            f.files.fail(testCase.failure->operation, testCase.failure->error,
                         kind.name + QLatin1String(testCase.failure->suffix));
        // Shows whether loading leaves the status alone when it has nothing to report.
        f.statusCenter.setLastError(QStringLiteral("earlier message"));

        std::shared_ptr<void> keep;
        const OpenedStore store = kind.open(f, keep);

        const QStringList quarantines = f.entries().filter(quarantinePattern);
        ASSERT_LE(quarantines.size(), 1);
        // Gives an empty string when there is no copy, where front() would be invalid.
        const QString quarantine = quarantines.value(0);
        // Nothing that could not be decoded is ever lost: the copy holds the original bytes.
        if (!quarantine.isEmpty()) {
            EXPECT_EQ(f.read(quarantine), undecodable);
        }
        QStringList expectedEntries;
        // If a row expects Q and no copy was made, an empty name enters the list and the
        // comparison fails as it should.
        for (const char* entry = testCase.entries; *entry; ++entry)
            expectedEntries << (*entry == 'F' ? kind.name : *entry == 'B' ? backupName : quarantine);
        // The letters are in the order F, B, Q, whatever the names, so the list is sorted before
        // it is compared with the folder's.
        expectedEntries.sort();
        EXPECT_EQ(f.entries(), expectedEntries);

        const QString quarantinePath = f.pathOf(quarantine);
        switch (testCase.message) {
        case Message::Unchanged:
            EXPECT_EQ(f.statusCenter.lastError(), QStringLiteral("earlier message"));
            break;
        case Message::Recovered:
            EXPECT_EQ(f.statusCenter.lastError(), QStringLiteral("Recovered ") + kind.subject +
                                                      QStringLiteral(" from ") + backupName +
                                                      QStringLiteral(". The original was saved at ") +
                                                      quarantinePath + QStringLiteral("."));
            break;
        case Message::Removed:
            EXPECT_EQ(f.statusCenter.lastError(), QStringLiteral("Could not load ") + kind.subject +
                                                      QStringLiteral(". The original was saved at ") +
                                                      quarantinePath + QStringLiteral(". ") +
                                                      kind.unchangedAfterRemoval);
            break;
        case Message::Reported:
            EXPECT_EQ(f.statusCenter.lastError(), reported(testCase.failure->text));
            break;
        case Message::RecoveryFailed:
            // The rows with this message and those with Reported have a failure set, so reading
            // its text is valid.
            EXPECT_EQ(f.statusCenter.lastError(), kind.namesQuarantineWhenRecoveryFails
                                                      ? QStringLiteral("Could not recover ") + kind.subject +
                                                            QStringLiteral(". The original was saved at ") +
                                                            quarantinePath + QStringLiteral(".")
                                                      : reported(testCase.failure->text));
            break;
        }
        // The store's own error is just the system's sentence, without the subject. Damage that
        // was dealt with leaves no error behind.
        if (testCase.failure) {
            EXPECT_EQ(store.saveError(), QString::fromUtf8(testCase.failure->text) + QStringLiteral("."));
        } else {
            EXPECT_EQ(store.saveError(), std::nullopt);
        }
        EXPECT_EQ(store.writable(), testCase.writable);
        // Holds for restored content too: loading has already put it on disk, so there is nothing
        // left to save.
        EXPECT_FALSE(store.dirty());
        EXPECT_TRUE(store.holds(testCase.content == Content::File     ? std::optional(kind.goodFile)
                                : testCase.content == Content::Backup ? std::optional(kind.goodBackup)
                                                                      : std::nullopt));
        if (testCase.fileAfter == FileAfter::Kept) {
            EXPECT_EQ(f.read(kind.name), bytesOf(testCase.file));
        } else if (testCase.fileAfter == FileAfter::Backup) {
            EXPECT_EQ(f.read(kind.name), kind.goodBackup);
        }
        // Loading never changes the backup.
        if (testCase.backup) {
            EXPECT_EQ(f.read(backupName), backup);
        }

        // A read-only store writes nothing and reports nothing more; a writable one saves.
        f.files.clearFailures();
        f.statusCenter.setLastError(std::nullopt);
        const QStringList entriesBeforeSave = f.entries();
        // The file is absent in the rows that end with it gone, so it is read only if listed.
        const QByteArray fileBeforeSave =
            entriesBeforeSave.contains(kind.name) ? f.read(kind.name) : QByteArray();
        store.changeAndSave();
        EXPECT_EQ(f.statusCenter.lastError(), std::nullopt);
        if (testCase.writable) {
            EXPECT_FALSE(store.dirty());
            EXPECT_TRUE(store.holdsChange(f.read(kind.name)));
        } else {
            EXPECT_EQ(f.entries(), entriesBeforeSave);
            // Read-only rows keep their file, so there are bytes to compare, including undecodable
            // ones.
            EXPECT_EQ(f.read(kind.name), fileBeforeSave);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DraftsAndHistory, SideFileLoadingTest, testing::Values(draftsFile(), versionsFile()),
                         [](const testing::TestParamInfo<SideFile>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the file name with its dot cannot be used.
                             return info.param.name == QStringLiteral("drafts.json") ? "Drafts" : "History";
                         });

} // namespace
