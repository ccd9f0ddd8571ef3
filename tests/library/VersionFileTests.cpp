/*
 * Checks how snippet histories reach the disk and come back: which bytes are refused, which are
 * written, and what the folder holds after a step fails. Builders make the JSON by hand, so the
 * reader meets text the writer did not produce, while encoded() runs the writer alone to give the
 * bytes a save should leave. A typical test fills a folder, opens a store on it, makes a change,
 * saves and compares files. Opening another store on the same folder plays the next launch, when a
 * marked deletion is carried out.
 */
#include "library/VersionStore.h"
#include "tests/library/StoreTestFolder.h"

#include <QRegularExpression>
#include <cerrno>
#include <gtest/gtest.h>
#include <optional>

namespace {
using Operation = FailingFileOperations::Operation;

const QString idA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString idB = QStringLiteral("22222222-2222-2222-2222-222222222222");

// `more` goes in after the text as raw JSON members, with a comma added when there is something to
// add. Nothing is escaped, so callers have to keep quotes and backslashes out of `text`.
QByteArray versionJSON(qint64 number, const char* kind = "saved", const QString& text = QStringLiteral("v"),
                       const QString& more = {}) {
    return QStringLiteral(R"({"date":800000000.5,"kind":"%1","number":%2,"text":"%3"%4})")
        .arg(QLatin1String(kind))
        .arg(number)
        .arg(text, more.isEmpty() ? QString() : QLatin1Char(',') + more)
        .toUtf8();
}

QByteArray historyJSON(const QList<QByteArray>& versions, qint64 nextNumber, bool baselineTaken = true) {
    return QStringLiteral(R"({"baselineTaken":%1,"nextNumber":%2,"versions":[%3]})")
        .arg(baselineTaken ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(nextNumber)
        .arg(QString::fromUtf8(versions.join(',')))
        .toUtf8();
}

// The schema version and the pending list are raw JSON, so a case can pass a wrong version or a
// bad id. The members stand in alphabetical order without spaces, the form the store writes.
QByteArray fileJSON(const QString& key, const QByteArray& history, const QByteArray& pending = "[]",
                    const QByteArray& schemaVersion = "1") {
    return R"({"pendingPurge":)" + pending + R"(,"schemaVersion":)" + schemaVersion + R"(,"snippets":{")" +
           key.toUtf8() + R"(":)" + history + "}}";
}

// The two files hold different snippets, A here and B in the backup, so a comparison shows which
// of them was loaded or copied.
const QByteArray validFile = fileJSON(idA, historyJSON({versionJSON(1), versionJSON(2, "baseline")}, 3));
const QByteArray validBackup = fileJSON(idB, historyJSON({versionJSON(4, "imported", "from backup")}, 5));

std::unique_ptr<VersionStore> openStore(StoreTestFolder& f) {
    return std::make_unique<VersionStore>(f.pathOf("versions.json"), f.scheduler, f.statusCenter, f.files);
}

// The bytes the store writes for `file`.
QByteArray encoded(const VersionStore::File& file) {
    // A separate folder keeps this write away from the files and the injected faults of the
    // calling test. writeFile() is called directly, without save(), and returns 0 for success.
    StoreTestFolder scratch;
    auto store = openStore(scratch);
    EXPECT_EQ(store->writeFile(file, scratch.pathOf("encoded.json"), false), 0);
    return scratch.read("encoded.json");
}

// The one quarantined copy in the folder, or an empty text.
QString quarantineName(const StoreTestFolder& f) {
    static const QRegularExpression pattern(QStringLiteral(
        "^versions\\.json\\.corrupt-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QStringList names = f.entries().filter(pattern);
    EXPECT_LE(names.size(), 1);
    return names.value(0);
}

// The decoder is tried first on the bytes alone, then a store loads the same bytes with a good
// backup beside them. One broken rule is enough: nothing of the refused file gets into the loaded
// data.
TEST(VersionFileTest, EveryBrokenRuleMakesTheWholeFileCorruptAndTheBackupReplacesIt) {
    struct Case {
        const char* name;
        QByteArray file;
    };
    // Six versions are one over the cap of five. With versions 1 and 2, a nextNumber of 2 is
    // refused because it must lie above the largest number in the list. In the last case the
    // history text holds "1," once, after nextNumber, and the replacement 9223372036854775808 is
    // one more than a signed 64-bit integer can hold.
    const std::vector<Case> cases = {
        {"not JSON", "{\"pendingPurge\":["},
        {"an array at the top", "[]"},
        {"schema version 2", fileJSON(idA, historyJSON({versionJSON(1)}, 2), "[]", "2")},
        {"six versions", fileJSON(idA, historyJSON({versionJSON(1), versionJSON(2), versionJSON(3),
                                                    versionJSON(4), versionJSON(5), versionJSON(6)},
                                                   7))},
        {"a number equal to nextNumber", fileJSON(idA, historyJSON({versionJSON(1), versionJSON(2)}, 2))},
        {"numbers in descending order", fileJSON(idA, historyJSON({versionJSON(2), versionJSON(1)}, 3))},
        {"a repeated number", fileJSON(idA, historyJSON({versionJSON(1), versionJSON(1)}, 3))},
        {"number 0", fileJSON(idA, historyJSON({versionJSON(0)}, 3))},
        {"nextNumber 0", fileJSON(idA, historyJSON({}, 0))},
        {"a key that is not a UUID", fileJSON("Alpha", historyJSON({versionJSON(1)}, 2))},
        {"a braced UUID key", fileJSON("{" + idA + "}", historyJSON({versionJSON(1)}, 2))},
        {"an unknown kind", fileJSON(idA, historyJSON({versionJSON(1, "autosaved")}, 2))},
        {"a pending id that is not a UUID", fileJSON(idA, historyJSON({}, 1), R"(["Alpha"])")},
        {"a missing member", R"({"schemaVersion":1,"snippets":{}})"},
        {"a text that is a number",
         fileJSON(idA, historyJSON({R"({"date":1,"kind":"saved","number":1,"text":5})"}, 2))},
        {"a fractional number",
         fileJSON(idA, historyJSON({R"({"date":1,"kind":"saved","number":1.5,"text":""})"}, 2))},
        {"a date that is text",
         fileJSON(idA, historyJSON({R"({"date":"today","kind":"saved","number":1,"text":""})"}, 2))},
        {"a source that is a number",
         fileJSON(idA, historyJSON({versionJSON(1, "imported", "x", R"("source":7)")}, 2))},
        {"nextNumber beyond 64 bits",
         fileJSON(idA, historyJSON({}, 1).replace("1,", "9223372036854775808,"))},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_FALSE(VersionStore::decodeFile(testCase.file).has_value());
        StoreTestFolder f;
        f.write("versions.json", testCase.file);
        f.write("versions.json.bak", validBackup);

        auto store = openStore(f);

        const QString quarantine = quarantineName(f);
        ASSERT_FALSE(quarantine.isEmpty());
        EXPECT_EQ(f.read(quarantine), testCase.file);
        EXPECT_EQ(store->data(), *VersionStore::decodeFile(validBackup));
        EXPECT_TRUE(store->writable());
    }
}

// Two saves per case show that the second one leaves the backup alone. With an existing file, the
// first save copies its old bytes, so the backup keeps the state from the start of the launch.
// After a recovery the backup has to stay, as it is the source of the loaded data.
TEST(VersionFileTest, BackupIsRefreshedByTheFirstSaveOfALaunchOnlyAndNeverAfterARecovery) {
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        std::optional<QByteArray> backup;
        // What the backup holds after the first save (none: no backup).
        std::optional<QByteArray> backupAfterFirstSave;
    };
    const QByteArray corrupt = "not json";
    const std::vector<Case> cases = {
        {"no file yet", {}, {}, {}},
        {"an existing file", validFile, validBackup, validFile},
        {"a file recovered from its backup", corrupt, validBackup, validBackup},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StoreTestFolder f;
        if (testCase.file)
            f.write("versions.json", *testCase.file);
        if (testCase.backup)
            f.write("versions.json.bak", *testCase.backup);
        auto store = openStore(f);

        for (int save = 0; save < 2; ++save) {
            // A fresh id has no baseline yet, so both passes make a real change and leave the
            // store dirty for save().
            store->takeBaseline(QUuid::createUuid(), QStringLiteral("edited %1").arg(save));
            store->save(f.pathOf("snippets.json"));
            EXPECT_FALSE(store->dirty());
            EXPECT_EQ(f.read("versions.json"), encoded(store->data()));
            if (testCase.backupAfterFirstSave) {
                EXPECT_EQ(f.read("versions.json.bak"), *testCase.backupAfterFirstSave);
            } else {
                // With no file at the start, even the second save makes no backup, although the
                // first has by then left a file to copy.
                EXPECT_FALSE(f.entries().contains("versions.json.bak"));
            }
        }
        EXPECT_FALSE(f.entries().contains("versions.json.tmp"));
        EXPECT_FALSE(f.entries().contains("versions.json.bak.tmp"));
    }
}

// The three faults together fix the order of a save: write the working file, copy the old file to
// the backup, rename the working file over the old one. A failed write finds the backup untouched,
// while a failed rename finds it already refreshed.
TEST(VersionFileTest, AFailedSaveReportsKeepsTheOldFilesAndIsRepeatedWhole) {
    struct Case {
        const char* name;
        Operation operation;
        int error;
        const char* suffix;
        const char* description;
        // The backup is refreshed from the old file before the rename that fails.
        QByteArray backupAfterFailure;
    };
    const std::vector<Case> cases = {
        {"writing the working file", Operation::WriteFile, ENOSPC, "versions.json.tmp",
         "No space left on device", validBackup},
        {"the final rename", Operation::Rename, EXDEV, "versions.json.tmp", "Invalid cross-device link",
         validFile},
        {"refreshing the history backup", Operation::CopyFile, EDQUOT, "versions.json.bak.tmp",
         "Disk quota exceeded", validBackup},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StoreTestFolder f;
        f.write("versions.json", validFile);
        f.write("versions.json.bak", validBackup);
        auto store = openStore(f);
        store->markBaselineTaken(QUuid(idB));
        // The fault is set once the store is open and marked, so loading is not affected and the
        // save is what fails.
        f.files.fail(testCase.operation, testCase.error, QLatin1String(testCase.suffix));

        store->save(f.pathOf("snippets.json"));

        EXPECT_EQ(
            f.statusCenter.lastError(),
            QStringLiteral("Could not save or load snippet history: %1. Your snippet library is separate.")
                .arg(QLatin1String(testCase.description)));
        EXPECT_EQ(store->saveError(), QLatin1String(testCase.description) + QLatin1Char('.'));
        EXPECT_TRUE(store->dirty());
        // Just the two original files remain, so the working files are removed on the failing path
        // as well.
        EXPECT_EQ(f.entries(), QStringList({"versions.json", "versions.json.bak"}));
        EXPECT_EQ(f.read("versions.json"), validFile);
        EXPECT_EQ(f.read("versions.json.bak"), testCase.backupAfterFailure);

        // Still the first write of the launch, so the backup is refreshed this time; the failure is over.
        f.files.clearFailures();
        store->save(f.pathOf("snippets.json"));
        EXPECT_FALSE(store->dirty());
        EXPECT_EQ(store->saveError(), std::nullopt);
        EXPECT_EQ(f.statusCenter.lastError(), std::nullopt);
        EXPECT_EQ(f.read("versions.json.bak"), validFile);
        EXPECT_EQ(f.read("versions.json"), encoded(store->data()));
    }
}

// A good save takes only its own failure off the board: a message written after it stays.
TEST(VersionFileTest, AGoodSaveAfterAFailureLeavesAnotherMessageAlone) {
    StoreTestFolder f;
    auto store = openStore(f);
    store->markBaselineTaken(QUuid(idB));
    f.files.fail(Operation::WriteFile, ENOSPC, QStringLiteral("versions.json.tmp"));
    store->save(f.pathOf("snippets.json"));
    ASSERT_TRUE(f.statusCenter.lastError());
    // The store's own message is overwritten here. The next good save clears saveError(), but must
    // see that the board no longer shows its message and leave the board alone.
    f.statusCenter.setLastError(QStringLiteral("Could not delete the snippet."));

    f.files.clearFailures();
    store->save(f.pathOf("snippets.json"));

    EXPECT_EQ(store->saveError(), std::nullopt);
    EXPECT_EQ(f.statusCenter.lastError(), QStringLiteral("Could not delete the snippet."));
}

// Compares the whole file byte for byte, so a change to member order, spacing or number format
// fails here. The writer sorts members by name, leaves out `source` when there is none, and writes
// a whole date with its ".0".
TEST(VersionFileTest, WrittenFileIsCompactSortedAndKeepsEveryDigitOfTheDates) {
    StoreTestFolder f;
    auto store = openStore(f);
    VersionStore::File file;
    // A QSet has no order of its own, so the sorted ids in the output must come from the writer.
    file.pendingPurge = {QUuid(idB), QUuid(idA)};
    file.snippets[idA] = VersionStore::History{
        true,
        4,
        {VersionStore::Version{
             1, 0.1 + 0.2, QStringLiteral("Caf\u00e9 \"quoted\"\nline"), VersionStore::Kind::saved, {}},
         VersionStore::Version{3, 800000000.0, QStringLiteral("x"), VersionStore::Kind::imported,
                               QStringLiteral("export.json")}}};
    store->setData(file);
    store->markChanged();

    store->save(f.pathOf("snippets.json"));

    const QByteArray expected =
        R"({"pendingPurge":[")" + idA.toUtf8() + R"(",")" + idB.toUtf8() +
        R"("],"schemaVersion":1,"snippets":{")" + idA.toUtf8() +
        R"(":{"baselineTaken":true,"nextNumber":4,"versions":[)"
        R"({"date":0.30000000000000004,"kind":"saved","number":1,"text":"Caf)"
        "\xc3\xa9"
        R"( \"quoted\"\nline"},)"
        R"({"date":800000000.0,"kind":"imported","number":3,"source":"export.json","text":"x"}]}}})";
    EXPECT_EQ(f.read("versions.json"), expected);
    const std::optional<VersionStore::File> readBack = VersionStore::decodeFile(f.read("versions.json"));
    ASSERT_TRUE(readBack);
    EXPECT_EQ(*readBack, file);
    // 0.1 + 0.2 needs 17 significant digits, 0.30000000000000004. EXPECT_EQ compares doubles
    // exactly, so a writer that rounded to 0.3 would fail.
    EXPECT_EQ(readBack->snippets[idA].versions[0].date, 0.1 + 0.2);
}

// Keys and texts beyond plain ASCII: members in the order of their UTF-8 bytes (U+FFFD before U+1F600, though
// the other way round in UTF-16), control characters escaped, and a lone surrogate written as a question
// mark.
TEST(VersionFileTest, WrittenTextsAndKeysBeyondAsciiKeepTheirBytesAndOrder) {
    // In UTF-8 the emoji starts with the byte F0 and U+FFFD with EF, so U+FFFD sorts first. In
    // UTF-16 the emoji starts with the surrogate D83D, which is below FFFD, so sorting by QString
    // would turn them round.
    const QString emojiKey = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString replacementKey = QString::fromUtf8("\xef\xbf\xbd");
    QString text = QStringLiteral("a\u0001\t\\b\u007f");
    // D800 stays alone because what follows is D83D, another high surrogate, and not the low one
    // it would need for a pair.
    text.append(QChar(0xD800));
    text.append(emojiKey);
    VersionStore::File file;
    // Negative zero has to keep its sign in the output. These keys are not UUIDs, so decodeFile()
    // would refuse the result, and the test compares the written bytes alone.
    file.snippets[emojiKey] =
        VersionStore::History{false, 2, {{1, -0.0, text, VersionStore::Kind::saved, {}}}};
    file.snippets[replacementKey] = VersionStore::History{true, 1, {}};

    const QByteArray expected =
        R"({"pendingPurge":[],"schemaVersion":1,"snippets":{")" + replacementKey.toUtf8() +
        R"(":{"baselineTaken":true,"nextNumber":1,"versions":[]},")" + emojiKey.toUtf8() +
        R"(":{"baselineTaken":false,"nextNumber":2,"versions":[{"date":-0.0,"kind":"saved",)"
        R"("number":1,"text":"a\u0001\t\\b)"
        "\x7f?" +
        emojiKey.toUtf8() + R"("}]}}})";
    EXPECT_EQ(encoded(file), expected);
}

// A source that is missing and one that is null both load as none, and neither is reported as an
// error. Unknown members do not make the file corrupt, but the store does not carry them, so the
// next save writes the history without them.
TEST(VersionFileTest, AbsentSourceReadsAsNoneAndUnknownMembersAreDroppedOnSave) {
    StoreTestFolder f;
    const QByteArray withExtras = R"({"extra":1,"pendingPurge":[],"schemaVersion":1,"snippets":{")" +
                                  idA.toUtf8() +
                                  R"(":{"baselineTaken":false,"colour":"red","nextNumber":3,"versions":[)" +
                                  versionJSON(1, "imported", "no source", R"("pinned":true)") + ',' +
                                  versionJSON(2, "imported", "null source", R"("source":null)") + "]}}}";
    f.write("versions.json", withExtras);
    auto store = openStore(f);

    const QList<VersionStore::Version> versions = store->versions(QUuid(idA));
    ASSERT_EQ(versions.size(), 2);
    EXPECT_EQ(versions[0].source, std::nullopt);
    EXPECT_EQ(versions[0].label(), QStringLiteral("Imported from file"));
    EXPECT_EQ(versions[1].source, std::nullopt);
    EXPECT_EQ(f.statusCenter.lastError(), std::nullopt);

    store->markBaselineTaken(QUuid(idA));
    store->save(f.pathOf("snippets.json"));
    const QByteArray written = f.read("versions.json");
    EXPECT_FALSE(written.contains("extra"));
    EXPECT_FALSE(written.contains("colour"));
    EXPECT_FALSE(written.contains("pinned"));
    EXPECT_FALSE(written.contains("\"source\""));
}

// The library side of a deletion, as the library store drives it.
class PurgeTest : public testing::Test {
protected:
    // The library files hold marker text: the backup still lists B, so a refreshed one is known by
    // reading [A]. Both history files start out equal. B has version 7 and nextNumber 8, so a
    // purge that reset the numbering would show.
    void SetUp() override {
        f.write("snippets.json", "[A]");
        f.write("snippets.json.bak", "[A,B]");
        VersionStore::File file;
        file.snippets[idA] = VersionStore::History{
            true, 2, {{1, 1.0, QStringLiteral("alpha text"), VersionStore::Kind::baseline, {}}}};
        file.snippets[idB] = VersionStore::History{
            true, 8, {{7, 2.0, QStringLiteral("secret beta text"), VersionStore::Kind::saved, {}}}};
        f.write("versions.json", encoded(file));
        f.write("versions.json.bak", encoded(file));
    }

    static Snippet snippet(const QString& id) {
        Snippet made = Snippet::makeNew();
        made.id = QUuid(id);
        return made;
    }

    // Deletes B in one launch: mark, save, the list loses it.
    void deleteB(VersionStore& store) {
        // The mark is saved before the list changes. A launch that ends between the two steps
        // leaves a mark on a snippet that is still there, which finishPurge() settles by dropping
        // the mark.
        store.markPendingPurge(QUuid(idB));
        store.save(f.pathOf("snippets.json"));
        store.reconcile({snippet(idA), snippet(idB)}, {snippet(idA)});
    }

    StoreTestFolder f;
};

// The purge takes two launches. The first writes the mark to the file and its backup but keeps the
// text, so the deletion can still be taken back. The second empties what is marked and gone from
// the library, and removes the text from both history files.
TEST_F(PurgeTest, QuittingAfterADeletionEmptiesTheHistoryAtTheNextLaunchAndInEveryBackup) {
    {
        auto firstLaunch = openStore(f);
        deleteB(*firstLaunch);
        EXPECT_TRUE(firstLaunch->versions(QUuid(idB)).isEmpty());
        firstLaunch->save(f.pathOf("snippets.json"));
        // Marked in both copies, the history still there.
        for (const char* name : {"versions.json", "versions.json.bak"}) {
            SCOPED_TRACE(name);
            const std::optional<VersionStore::File> onDisk = VersionStore::decodeFile(f.read(name));
            ASSERT_TRUE(onDisk);
            EXPECT_EQ(onDisk->pendingPurge, QSet<QUuid>({QUuid(idB)}));
            EXPECT_EQ(onDisk->snippets[idB].versions.size(), 1);
        }
    }

    auto secondLaunch = openStore(f);
    // The argument lists the snippets in the library; B is marked and absent, so its history is
    // emptied. completedPurge() holds the id until a save has succeeded.
    secondLaunch->finishPurge({QUuid(idA)});
    EXPECT_EQ(secondLaunch->completedPurge(), QSet<QUuid>({QUuid(idB)}));
    secondLaunch->save(f.pathOf("snippets.json"));

    EXPECT_TRUE(secondLaunch->data().pendingPurge.isEmpty());
    EXPECT_TRUE(secondLaunch->completedPurge().isEmpty());
    EXPECT_FALSE(secondLaunch->dirty());
    const VersionStore::History emptied = secondLaunch->data().snippets.value(idB);
    EXPECT_TRUE(emptied.versions.isEmpty());
    // The entry stays with its counter, so a snippet that came back would go on at 8 and not use a
    // number again.
    EXPECT_EQ(emptied.nextNumber, 8);
    EXPECT_EQ(secondLaunch->versions(QUuid(idA)).size(), 1);
    EXPECT_EQ(f.read("versions.json"), encoded(secondLaunch->data()));
    // An ordinary first save would leave the old file in the backup, with B's text in it. A
    // purging save makes the backup equal to the new file.
    EXPECT_EQ(f.read("versions.json.bak"), f.read("versions.json"));
    EXPECT_FALSE(f.read("versions.json.bak").contains("secret beta text"));
    EXPECT_EQ(f.read("snippets.json.bak"), "[A]");
    EXPECT_EQ(f.entries(),
              QStringList({"snippets.json", "snippets.json.bak", "versions.json", "versions.json.bak"}));
}

TEST_F(PurgeTest, ASnippetThatReturnsBeforeTheNextLaunchKeepsItsHistory) {
    auto store = openStore(f);
    deleteB(*store);
    store->reconcile({snippet(idA)}, {snippet(idA), snippet(idB)});
    store->save(f.pathOf("snippets.json"));

    auto nextLaunch = openStore(f);
    nextLaunch->finishPurge({QUuid(idA), QUuid(idB)});
    EXPECT_FALSE(nextLaunch->dirty());
    EXPECT_EQ(nextLaunch->versions(QUuid(idB)).size(), 1);
    EXPECT_EQ(nextLaunch->versions(QUuid(idB)).first().text, QStringLiteral("secret beta text"));
}

TEST_F(PurgeTest, APendingIdStillInTheLibraryIsOnlyUnmarkedAndUnmarkedIdsAreNeverPurged) {
    VersionStore::File file = *VersionStore::decodeFile(f.read("versions.json"));
    file.pendingPurge = {QUuid(idA)};
    f.write("versions.json", encoded(file));
    auto store = openStore(f);

    // B is missing from the library but was never marked: an older file, not a deletion.
    store->finishPurge({QUuid(idA)});
    store->save(f.pathOf("snippets.json"));

    EXPECT_TRUE(store->data().pendingPurge.isEmpty());
    EXPECT_EQ(store->versions(QUuid(idA)).size(), 1);
    EXPECT_EQ(store->versions(QUuid(idB)).size(), 1);
}

// The purge is complete only when the library backup is refreshed too. If that step fails, the
// mark, the scrub flag and the dirty state stay, so the next save does the whole work again,
// whatever the failed one had already written.
TEST_F(PurgeTest, AFailedLibraryBackupRefreshRepeatsTheWholePurgingSave) {
    auto store = openStore(f);
    deleteB(*store);
    store->save(f.pathOf("snippets.json"));
    auto nextLaunch = openStore(f);
    nextLaunch->finishPurge({QUuid(idA)});
    f.files.fail(Operation::Rename, EIO, QStringLiteral("snippets.json.bak"));

    nextLaunch->save(f.pathOf("snippets.json"));

    EXPECT_EQ(
        f.statusCenter.lastError(),
        QStringLiteral("Could not save or load snippet history: Input/output error. Your snippet library is "
                       "separate."));
    EXPECT_TRUE(nextLaunch->dirty());
    EXPECT_TRUE(nextLaunch->scrubSnippetBackup());
    EXPECT_EQ(nextLaunch->data().pendingPurge, QSet<QUuid>({QUuid(idB)}));
    EXPECT_EQ(f.read("snippets.json.bak"), "[A,B]");

    f.files.clearFailures();
    nextLaunch->save(f.pathOf("snippets.json"));
    EXPECT_FALSE(nextLaunch->dirty());
    EXPECT_EQ(nextLaunch->saveError(), std::nullopt);
    EXPECT_TRUE(nextLaunch->data().pendingPurge.isEmpty());
    EXPECT_EQ(f.read("snippets.json.bak"), "[A]");
    EXPECT_EQ(f.read("versions.json.bak"), f.read("versions.json"));
}

} // namespace
