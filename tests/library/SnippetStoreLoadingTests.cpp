/*
 * Checks what happens to the files and to the store's state when a snippet library is loaded.
 * Typically a test plants files in a test folder, opens a store on them, and compares the folder's
 * entries, the file bytes, the loaded snippets, the read-only flag and the message on the status
 * board. Planting has to come first, because opening the store is what reads, quarantines,
 * restores and repairs. Two tests call the decoder and the notice text directly, without a folder,
 * and the last group changes environment variables to see where the default library goes.
 */
#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "tests/library/StoreTestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {
using Operation = FailingFileOperations::Operation;

const QString idA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString idB = QStringLiteral("22222222-2222-2222-2222-222222222222");
const QString idC = QStringLiteral("33333333-3333-3333-3333-333333333333");
// Matches upper-case hex digits only, so a file name with a lower-case UUID fails the tests.
const QString uuidPattern = QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");

// Loads without any notice: key code 0 together with modifiers 256 is a shortcut that is kept, so
// 0 must not be taken for "no key".
const QByteArray library = StoreTestFolder::libraryJSON({
    StoreTestFolder::snippetJSON(idA, "Alpha", "first", R"("keyCode":0,"modifiers":256)"),
    StoreTestFolder::snippetJSON(idB, "Beta", "second"),
});
const QByteArray backup =
    StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(idC, "Restored", "from backup")});
// One shortcut without modifiers (cleared) and three members that can never be kept (dropped).
const QByteArray libraryNeedingNotice = StoreTestFolder::libraryJSON({
    StoreTestFolder::snippetJSON(idA, "Alpha", "first", R"("keyCode":0)"),
    StoreTestFolder::snippetJSON(idB, "Beta", "second", R"("LABEL":"x","Text":"y","WINDOWS":{})"),
});
// Well-formed JSON, but with an object at the top level instead of an array. The backup below
// fails in another way, being cut off in the middle of a value.
const QByteArray undecodable = R"({"snippets":[]})";
const QByteArray undecodableBackup = "[{\"label\":";

// Spelled out instead of built with loadNoticeText, so a change to the wording shows up in the
// loading tests too.
const QString notice =
    QStringLiteral("1 shortcut in your library uses keys this computer can't register and was "
                   "cleared. Re-record it in Settings. 3 unsupported extra fields were dropped.");

// Keeps the order of the snippets, so comparing the result also checks that loading did not
// reorder them.
QStringList labelsOf(const QList<Snippet>& snippets) {
    QStringList labels;
    for (const Snippet& snippet : snippets)
        labels << snippet.label;
    return labels;
}

// Gets the message by decoding the same bytes through SnippetJSON, so the expected texts follow
// the decoder's wording. If the bytes decode after all, the expectation fails but the test goes
// on.
QString decodingErrorOf(const QByteArray& bytes) {
    QString error;
    EXPECT_FALSE(SnippetJSON::decodeArray(bytes, &error));
    return error;
}

// Fills in {F} (the folder), {TS} (the quarantine timestamp), {E} (why the library did not decode)
// and {UUID} (only in file patterns).
QString expand(QString text, const QString& folder) {
    // The text is a copy, so the caller's template stays usable for the next row. {UUID} is left
    // in place for the caller to turn into a pattern. The error text goes in last, so nothing
    // inside it is taken for a placeholder.
    return text.replace(QStringLiteral("{F}"), folder)
        .replace(QStringLiteral("{TS}"), QString::fromLatin1(StoreTestFolder::wallTimestamp))
        .replace(QStringLiteral("{E}"), decodingErrorOf(undecodable));
}

// One row of the loading table: how the folder looks before the store opens, and what must be
// found afterwards.
struct LoadCase {
    const char* name;
    // Runs before the store is opened; besides writing files it may make folders or set up failing
    // operations.
    std::function<void(StoreTestFolder&)> arrange;
    // The folder's entries afterwards, sorted by name, each a pattern ({UUID} stands for a new UUID text).
    QStringList expectedEntries;
    // Keys go through expand() but are used as plain names, so a file with {UUID} in its name
    // can't be listed here. Files left out are checked by name only.
    std::map<QString, QByteArray> expectedContents;
    QStringList expectedLabels;
    bool readOnly;
    // A template for expand(). An empty optional is an expectation too: the board must show no
    // message.
    std::optional<QString> expectedLastError;
    // Compared as it stands, without expand(). Rows that leave it out still require that the store
    // reports no notice.
    std::optional<QString> expectedNotice = std::nullopt;
};

class SnippetStoreLoadingTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so tests don't see each other's files. The
    // table tests make a further folder per row for the same reason.
    StoreTestFolder folder;
};

TEST_F(SnippetStoreLoadingTest, EveryFailureRowLeavesTheExpectedFilesAndState) {
    // Starts with a space because it follows a finished sentence, as in "Permission denied.
    // Original files are preserved; saving is disabled."
    const QString readOnlyEnd = QStringLiteral(" Original files are preserved; saving is disabled.");
    const QString recoveryStart =
        QStringLiteral("Could not recover unreadable snippets at {F}/snippets.json: ");
    const QString quarantined = QStringLiteral(
        "Could not load snippets: {E} Saved the original file at {F}/snippets.json.corrupt-{TS}.");
    const QString restored = QStringLiteral("Your snippet library was restored from the backup at "
                                            "{F}/snippets.json.bak. The corrupt file was saved at "
                                            "{F}/snippets.json.corrupt-{TS}.");
    // The rows separate two outcomes. When the bad file could be moved aside and no usable backup
    // is left, the store starts empty but can still save. When a read, a move or the restoring
    // write fails, it becomes read-only, so that a later save can't overwrite what is on disk.
    const std::vector<LoadCase> cases = {
        {"no library file", [](StoreTestFolder&) {}, {}, {}, {}, false, std::nullopt},
        {"an empty array",
         [](StoreTestFolder& f) { f.write("snippets.json", "[]"); },
         {"snippets.json"},
         {{"snippets.json", "[]"}},
         {},
         false,
         std::nullopt},
        {"the library decodes",
         [](StoreTestFolder& f) { f.write("snippets.json", library); },
         {"snippets.json"},
         {{"snippets.json", library}},
         {"Alpha", "Beta"},
         false,
         std::nullopt},
        // As some editors save it.
        {"the library starts with a byte-order mark",
         [](StoreTestFolder& f) { f.write("snippets.json", "\xEF\xBB\xBF" + library); },
         {"snippets.json"},
         {{"snippets.json", "\xEF\xBB\xBF" + library}},
         {"Alpha", "Beta"},
         false,
         std::nullopt},
        {"the library cannot be read",
         [](StoreTestFolder& f) { f.makeFolder("snippets.json"); },
         {"snippets.json"},
         {},
         {},
         true,
         "Could not read your snippet library at {F}/snippets.json: Is a directory. Saving is disabled so "
         "the "
         "file is not overwritten."},
        // The cleared shortcut is written back at once; the first write keeps the file as it was in "bak".
        {"shortcuts cleared and members dropped",
         [](StoreTestFolder& f) { f.write("snippets.json", libraryNeedingNotice); },
         {"snippets.json", "snippets.json.bak"},
         {{"snippets.json.bak", libraryNeedingNotice}},
         {"Alpha", "Beta"},
         false,
         notice,
         notice},
        {"undecodable without a backup",
         [](StoreTestFolder& f) { f.write("snippets.json", undecodable); },
         {"snippets.json.corrupt-{TS}"},
         {{"snippets.json.corrupt-{TS}", undecodable}},
         {},
         false,
         quarantined},
        {"undecodable with a backup that decodes",
         [](StoreTestFolder& f) {
             // The backup is copied, not moved: afterwards both names hold its bytes, and the
             // undecodable file lives on under its quarantine name.
             f.write("snippets.json", undecodable);
             f.write("snippets.json.bak", backup);
         },
         {"snippets.json", "snippets.json.bak", "snippets.json.corrupt-{TS}"},
         {{"snippets.json", backup},
          {"snippets.json.bak", backup},
          {"snippets.json.corrupt-{TS}", undecodable}},
         {"Restored"},
         false,
         restored},
        {"undecodable with a backup that needs the notice",
         [](StoreTestFolder& f) {
             // The notice is joined to the restore message with a space, and the store reports no
             // separate notice, unlike the row where the library itself needed it. The restored
             // snippets.json is checked by name only.
             f.write("snippets.json", undecodable);
             f.write("snippets.json.bak", libraryNeedingNotice);
         },
         {"snippets.json", "snippets.json.bak", "snippets.json.corrupt-{TS}"},
         {{"snippets.json.bak", libraryNeedingNotice}, {"snippets.json.corrupt-{TS}", undecodable}},
         {"Alpha", "Beta"},
         false,
         restored + QLatin1Char(' ') + notice},
        {"undecodable with an undecodable backup",
         [](StoreTestFolder& f) {
             // Both files are moved aside, the backup under a name that carries a UUID after the
             // timestamp. The message mentions the library's quarantine file alone. In sorted
             // order ".bak" comes before ".corrupt", hence the order of the expected entries.
             f.write("snippets.json", undecodable);
             f.write("snippets.json.bak", undecodableBackup);
         },
         {"snippets.json.bak.corrupt-{TS}-{UUID}", "snippets.json.corrupt-{TS}"},
         {{"snippets.json.corrupt-{TS}", undecodable}},
         {},
         false,
         quarantined},
        {"the quarantine move fails",
         [](StoreTestFolder& f) {
             f.write("snippets.json", undecodable);
             f.write("snippets.json.bak", backup);
             // With no path given, the library's move fails as well. Loading stops there: the good
             // backup is not used, since restoring it would overwrite the file that could not be
             // moved.
             f.files.fail(Operation::Move, EACCES);
         },
         {"snippets.json", "snippets.json.bak"},
         {{"snippets.json", undecodable}, {"snippets.json.bak", backup}},
         {},
         true,
         recoveryStart + "Permission denied." + readOnlyEnd},
        {"the backup cannot be read",
         [](StoreTestFolder& f) {
             f.write("snippets.json", undecodable);
             // A folder in the backup's place makes reading it fail with "Is a directory". The
             // library has already been quarantined by then, so that move must come before the
             // backup is read.
             f.makeFolder("snippets.json.bak");
         },
         {"snippets.json.bak", "snippets.json.corrupt-{TS}"},
         {{"snippets.json.corrupt-{TS}", undecodable}},
         {},
         true,
         recoveryStart + "Is a directory." + readOnlyEnd},
        {"the backup quarantine move fails",
         [](StoreTestFolder& f) {
             f.write("snippets.json", undecodable);
             f.write("snippets.json.bak", undecodableBackup);
             // The suffix limits the failure to the backup, so the library's own move still
             // succeeds and only the second step goes wrong.
             f.files.fail(Operation::Move, EXDEV, ".bak");
         },
         {"snippets.json.bak", "snippets.json.corrupt-{TS}"},
         {{"snippets.json.bak", undecodableBackup}, {"snippets.json.corrupt-{TS}", undecodable}},
         {},
         true,
         recoveryStart + "Invalid cross-device link." + readOnlyEnd},
        {"writing the restored library fails",
         [](StoreTestFolder& f) {
             f.write("snippets.json", undecodable);
             f.write("snippets.json.bak", backup);
             // Fails the working file of the restore. Neither snippets.json nor the working file
             // may be left behind, and the backup must keep its bytes, as it is now the one good
             // copy.
             f.files.fail(Operation::WriteFile, ENOSPC, "snippets.json.tmp");
         },
         {"snippets.json.bak", "snippets.json.corrupt-{TS}"},
         {{"snippets.json.bak", backup}, {"snippets.json.corrupt-{TS}", undecodable}},
         {},
         true,
         recoveryStart + "No space left on device." + readOnlyEnd},
    };
    for (const LoadCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new folder per row, so files, failures and board messages can't carry over from the
        // row before.
        StoreTestFolder f;
        testCase.arrange(f);
        const std::unique_ptr<SnippetStore> store = f.openStore();

        const QStringList entries = f.entries();
        // The loop below uses one index for both lists, so their sizes must agree. A mismatch ends
        // the whole test, and the later rows do not run.
        ASSERT_EQ(entries.size(), testCase.expectedEntries.size()) << entries.join(' ').toStdString();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // Dots are escaped after the placeholders are filled in and before the UUID pattern
            // goes in. "snippets.json" becomes "snippets\.json" and matches nothing else. Only
            // dots are escaped, so the timestamp must not contain other characters that are
            // special in a regular expression.
            const QString pattern = expand(testCase.expectedEntries[i], f.path())
                                        .replace(QStringLiteral("."), QStringLiteral("\\."))
                                        .replace(QStringLiteral("{UUID}"), uuidPattern);
            EXPECT_TRUE(
                QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(entries[i]).hasMatch())
                << entries[i].toStdString() << " against " << pattern.toStdString();
        }
        for (const auto& [name, bytes] : testCase.expectedContents)
            EXPECT_EQ(f.read(expand(name, f.path())), bytes) << name.toStdString();
        EXPECT_EQ(labelsOf(store->snippets()), testCase.expectedLabels);
        EXPECT_EQ(store->isReadOnly(), testCase.readOnly);
        // The explicit optional gives both branches a common type; a plain QString and
        // std::nullopt would not compile here.
        const std::optional<QString> expectedError =
            testCase.expectedLastError ? std::optional(expand(*testCase.expectedLastError, f.path()))
                                       : std::nullopt;
        EXPECT_EQ(f.statusCenter.lastError(), expectedError);
        EXPECT_EQ(store->unboundNoticeText(), testCase.expectedNotice);
        // Holds for the repaired and the failed rows as well: loading by itself leaves no change
        // waiting to be saved.
        EXPECT_FALSE(store->isDirty());
    }
}

TEST_F(SnippetStoreLoadingTest, ATakenQuarantineNameGetsAUUIDAndBothFilesStay) {
    // The test folder's wall time is fixed, so the store is bound to pick this very name for its
    // quarantine file.
    const QString taken = QStringLiteral("snippets.json.corrupt-") + StoreTestFolder::wallTimestamp;
    folder.write(taken, "an earlier failure");
    folder.write("snippets.json", undecodable);

    const std::unique_ptr<SnippetStore> store = folder.openStore();

    const QStringList entries = folder.entries();
    ASSERT_EQ(entries.size(), 2);
    // The new name is the taken one plus a dot and a UUID, so the taken name is its prefix and
    // sorts first.
    EXPECT_EQ(entries[0], taken);
    // Only the fixed part is escaped; the UUID part is itself a regular expression and has to stay
    // one.
    const QRegularExpression second(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(taken + ".") + uuidPattern));
    ASSERT_TRUE(second.match(entries[1]).hasMatch()) << entries[1].toStdString();
    EXPECT_EQ(folder.read(taken), "an earlier failure");
    EXPECT_EQ(folder.read(entries[1]), undecodable);
    // The message must give the name that was really used, including the UUID, or the user would
    // be sent to the older file.
    EXPECT_EQ(folder.statusCenter.lastError(), "Could not load snippets: " + decodingErrorOf(undecodable) +
                                                   " Saved the original file at " +
                                                   folder.pathOf(entries[1]) + ".");
    EXPECT_FALSE(store->isReadOnly());
}

TEST_F(SnippetStoreLoadingTest, ALinkedLibraryIsReadAndWrittenThroughTheLink) {
    folder.makeFolder("elsewhere");
    folder.write("elsewhere/library.json", library);
    // A relative link is resolved from the folder that holds it, not from the working directory of
    // the process.
    ASSERT_TRUE(QFile::link("elsewhere/library.json", folder.pathOf("snippets.json"))); // relative link

    const std::unique_ptr<SnippetStore> store = folder.openStore();
    // The store keeps two paths: the one it was given, and the file behind the link. The expected
    // target is canonical, so the check also holds when the test folder itself is reached through
    // a link.
    EXPECT_EQ(store->fileURL(), folder.pathOf("snippets.json"));
    EXPECT_EQ(store->targetURL(), QFileInfo(folder.pathOf("elsewhere/library.json")).canonicalFilePath());
    EXPECT_EQ(labelsOf(store->snippets()), QStringList({"Alpha", "Beta"}));

    QList<Snippet> edited = store->snippets();
    edited[1].label = QStringLiteral("Gamma");
    store->setSnippets(edited);
    store->flushPendingSave();

    EXPECT_EQ(store->saveError(), std::nullopt);
    // Renaming a working file onto the link's own path would replace the link with a plain file.
    // The save therefore has to work on the target, and the backup lands beside it.
    EXPECT_TRUE(QFileInfo(folder.pathOf("snippets.json")).isSymLink());
    EXPECT_EQ(folder.entries(), QStringList({"elsewhere", "snippets.json"}));
    EXPECT_EQ(folder.entries("elsewhere"), QStringList({"library.json", "library.json.bak"}));
    EXPECT_EQ(folder.read("elsewhere/library.json.bak"), library);
    EXPECT_EQ(SnippetJSON::decodeArray(folder.read("elsewhere/library.json"), nullptr), edited);
}

TEST_F(SnippetStoreLoadingTest, ALinkedLibraryIsQuarantinedBesideItsTargetAndNamedByTheLinkWhenUnreadable) {
    folder.makeFolder("elsewhere");
    folder.write("elsewhere/broken.json", undecodable);
    folder.makeFolder("elsewhere/unreadable.json");
    ASSERT_TRUE(QFile::link(folder.pathOf("elsewhere/broken.json"), folder.pathOf("broken-link.json")));
    ASSERT_TRUE(
        QFile::link(folder.pathOf("elsewhere/unreadable.json"), folder.pathOf("unreadable-link.json")));

    const std::unique_ptr<SnippetStore> broken = folder.openStore("broken-link.json");
    // The quarantine name is built from the target's name, broken.json, and not from
    // broken-link.json.
    const QString quarantine = QStringLiteral("broken.json.corrupt-") + StoreTestFolder::wallTimestamp;
    EXPECT_EQ(folder.entries("elsewhere"), QStringList({quarantine, "unreadable.json"}));
    EXPECT_EQ(folder.statusCenter.lastError(),
              "Could not load snippets: " + decodingErrorOf(undecodable) + " Saved the original file at " +
                  QFileInfo(folder.pathOf("elsewhere")).canonicalFilePath() + "/" + quarantine + ".");

    // Reports on the same board as the first store, so its message replaces the earlier one. This
    // message names the link, while the quarantine message above gives the resolved path.
    const std::unique_ptr<SnippetStore> unreadable = folder.openStore("unreadable-link.json");
    EXPECT_TRUE(unreadable->isReadOnly());
    EXPECT_EQ(folder.statusCenter.lastError(), "Could not read your snippet library at " +
                                                   folder.pathOf("unreadable-link.json") +
                                                   ": Is a directory. Saving is disabled so the file is not "
                                                   "overwritten.");
}

TEST_F(SnippetStoreLoadingTest, RepairsMadeWhileLoadingAreWrittenSoTheyHoldAtTheNextLaunch) {
    struct Case {
        const char* name;
        QByteArray file;
        // Whether loading alone, without any edit, writes the library back. The same flag tells
        // whether a backup appears, since the rewrite first saves the file as it was.
        bool rewritten;
    };
    const std::vector<Case> cases = {
        {"a repeated id",
         StoreTestFolder::libraryJSON({
             StoreTestFolder::snippetJSON(idA, "First", "a"),
             StoreTestFolder::snippetJSON(idA, "Second", "b"),
             StoreTestFolder::snippetJSON(idA, "Third", "c"),
         }),
         true},
        {"a shortcut that cannot register",
         StoreTestFolder::libraryJSON(
             {StoreTestFolder::snippetJSON(idA, "First", "a", R"("modifiers":512,"keyCode":0)")}),
         true},
        {"the paste keystroke as a shortcut",
         StoreTestFolder::libraryJSON(
             {StoreTestFolder::snippetJSON(idA, "First", "a", R"("modifiers":4096,"keyCode":9)")}),
         true},
        // Dropped members alone change nothing that a later launch would see differently.
        {"only dropped members",
         StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(idA, "First", "a", R"("ID":"x")")}),
         false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StoreTestFolder f;
        f.write("snippets.json", testCase.file);
        const std::unique_ptr<SnippetStore> first = f.openStore();
        const std::optional<QString> firstNotice = f.statusCenter.lastError();
        // Gives a save that might still be waiting the time to run before the files are compared.
        f.scheduler.advance(5);

        EXPECT_EQ(f.read("snippets.json") != testCase.file, testCase.rewritten);
        EXPECT_EQ(f.entries().contains("snippets.json.bak"), testCase.rewritten);
        EXPECT_FALSE(first->isDirty());
        // The repair is written, but whoever looks at the board still learns about it.
        EXPECT_EQ(f.statusCenter.lastError(), firstNotice);
        EXPECT_EQ(first->unboundNoticeText(), firstNotice);

        // The second store stands for the next launch. It gets its own board, so the first store's
        // message can't be mistaken for one of its own.
        StatusCenter secondBoard([] { return true; });
        SnippetStore second(f.pathOf("snippets.json"), f.scheduler, secondBoard, f.files);
        // For the repeated id this shows that the newly made ids reached the disk; otherwise the
        // second load would make different ones.
        EXPECT_EQ(second.snippets(), first->snippets());
        // In the row that is not rewritten the unsupported member is still in the file, so nothing
        // is claimed about a message there.
        if (testCase.rewritten) {
            EXPECT_EQ(secondBoard.lastError(), std::nullopt);
        }
    }
}

// The three shortcuts share key code 9 and differ in modifiers. 4096 and 4608 (4096 + 512) are
// cleared while 6144 (4096 + 2048) stays, so clearing goes by the exact combination, not by the
// key or by the 4096 they have in common.
TEST_F(SnippetStoreLoadingTest, ThePasteKeystrokesChordsAreClearedWithTheLoadNoticeAndOtherChordsOnVStay) {
    folder.write(
        "snippets.json",
        StoreTestFolder::libraryJSON({
            StoreTestFolder::snippetJSON(idA, "Paste", "a", R"("keyCode":9,"modifiers":4096)"),
            StoreTestFolder::snippetJSON(idB, "Terminal paste", "b", R"("keyCode":9,"modifiers":4608)"),
            StoreTestFolder::snippetJSON(idC, "Rarer", "c", R"("keyCode":9,"modifiers":6144)"),
        }));
    const std::unique_ptr<SnippetStore> store = folder.openStore();
    EXPECT_FALSE(store->isReadOnly());
    const QList<Snippet> snippets = store->snippets();
    ASSERT_EQ(snippets.size(), 3);
    // Fails if either half is left, so key and modifiers must be cleared together.
    EXPECT_FALSE(snippets[0].keyCode || snippets[0].modifiers);
    EXPECT_FALSE(snippets[1].keyCode || snippets[1].modifiers);
    EXPECT_EQ(snippets[2].keyCode, 9);
    EXPECT_EQ(snippets[2].modifiers, 6144);
    const QString cleared =
        QStringLiteral("2 shortcuts in your library use keys this computer can't register "
                       "and were cleared. Re-record them in Settings.");
    EXPECT_EQ(folder.statusCenter.lastError(), cleared);
    EXPECT_EQ(store->unboundNoticeText(), cleared);
}

TEST(SnippetStoreDecodingTest, LaterRepeatsOfAnIdGetNewIdsAndInvalidShortcutsAreCleared) {
    // "One" has no modifiers and "Two" has only 512, so both lose their shortcut; "Three", with
    // 4352 (4096 + 256), keeps it. "Label" differs from the known member in case only and is
    // dropped as an extra field.
    const QByteArray file = StoreTestFolder::libraryJSON({
        StoreTestFolder::snippetJSON(idA, "One", "1", R"("keyCode":0)"),
        StoreTestFolder::snippetJSON(idA, "Two", "2", R"("keyCode":0,"modifiers":512)"),
        StoreTestFolder::snippetJSON(idA, "Three", "3", R"("keyCode":0,"modifiers":4352)"),
        StoreTestFolder::snippetJSON(idB, "Four", "4", R"("Label":"x")"),
    });
    QString error;
    const std::optional<SnippetStore::DecodedLibrary> decoded = SnippetStore::decodeLibrary(file, &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    const QList<Snippet>& snippets = decoded->snippets;
    ASSERT_EQ(snippets.size(), 4);
    EXPECT_EQ(snippets[0].id, QUuid(idA));
    // Four distinct ids mean that the two new ones differ from each other as well as from idA and
    // idB.
    EXPECT_EQ(QSet<QUuid>({snippets[0].id, snippets[1].id, snippets[2].id, snippets[3].id}).size(), 4);
    EXPECT_EQ(snippets[3].id, QUuid(idB));
    EXPECT_FALSE(snippets[0].keyCode || snippets[0].modifiers);
    EXPECT_FALSE(snippets[1].keyCode || snippets[1].modifiers);
    EXPECT_EQ(snippets[2].keyCode, 0);
    EXPECT_EQ(snippets[2].modifiers, 4352);
    EXPECT_EQ(decoded->clearedShortcuts, 2);
    EXPECT_EQ(decoded->droppedExtraFields, 1);
    // "Two" and "Three" are counted; the first snippet with a repeated id keeps it, so references
    // to that id still lead to "One".
    EXPECT_EQ(decoded->reassignedIDs, 2);

    // One element that is not an object makes the whole decoding fail; it is not skipped.
    EXPECT_FALSE(SnippetStore::decodeLibrary("[1]", &error));
    // The load message puts " Saved the original file at ..." straight after this text, so it has
    // to be a finished sentence.
    EXPECT_TRUE(error.endsWith('.')) << error.toStdString();
}

TEST(SnippetStoreDecodingTest, LoadNoticeCountsShortcutsAndFields) {
    struct Case {
        qint64 cleared;
        qint64 dropped;
        const char* text;
    };
    // Covers singular and plural for both counts. A count of zero leaves its sentence out, and
    // with 1 and 3 the two sentences are joined by a space.
    const std::vector<Case> cases = {
        {1, 0,
         "1 shortcut in your library uses keys this computer can't register and was cleared. Re-record it "
         "in Settings."},
        {2, 0,
         "2 shortcuts in your library use keys this computer can't register and were cleared. Re-record "
         "them in Settings."},
        {0, 1, "1 unsupported extra field was dropped."},
        {0, 3, "3 unsupported extra fields were dropped."},
        {1, 3,
         "1 shortcut in your library uses keys this computer can't register and was cleared. Re-record it "
         "in Settings. 3 unsupported extra fields were dropped."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(SnippetStore::loadNoticeText(testCase.cleared, testCase.dropped), testCase.text);
    }
}

// Lets tests point the environment at a temporary folder. The environment belongs to the whole
// process, so it is put back after each test; otherwise later tests would look for their folders
// in one that has been deleted.
class DefaultLibraryLocationTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME", "TMPDIR"})
            saved[name] = qgetenv(name);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            // qgetenv returns a null array for a variable that is not set and an empty one for a
            // variable set to nothing. Testing for null keeps the two apart when restoring.
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
        }
    }
    std::map<std::string, QByteArray> saved;
    QTemporaryDir home;
    FileOperations files;
};

TEST_F(DefaultLibraryLocationTest, TheDataFolderComesFromXDGDataHomeOrTheHomeFolderAndIsCreated) {
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    // The call does more than work out a path: the data folder did not exist before, and is there
    // when it returns.
    EXPECT_EQ(SnippetStore::defaultLibraryURL(LaunchMode::fromArguments({"keyquill"}), files),
              home.filePath("data/Keyquill/snippets.json"));
    EXPECT_TRUE(QFileInfo(home.filePath("data/Keyquill")).isDir());

    // A value here decides the folder, as just seen, so it must be removed before the fallback to
    // .local/share under HOME can show.
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    EXPECT_EQ(SnippetStore::defaultLibraryURL(LaunchMode::fromArguments({"keyquill"}), files),
              home.filePath(".local/share/Keyquill/snippets.json"));
    EXPECT_TRUE(QFileInfo(home.filePath(".local/share/Keyquill")).isDir());
}

TEST_F(DefaultLibraryLocationTest, SelfTestUsesANewEmptyTemporaryFolderEachTime) {
    qputenv("TMPDIR", home.path().toLocal8Bit());
    // The additional --snapshot argument must not change the kind of location that --selftest
    // selects.
    const QString first = SnippetStore::defaultLibraryURL(
        LaunchMode::fromArguments({"keyquill", "--snapshot", "--selftest"}), files);
    const QString second =
        SnippetStore::defaultLibraryURL(LaunchMode::fromArguments({"keyquill", "--selftest"}), files);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(home.path() + "/keyquill-selftest-") + uuidPattern + "/snippets\\.json"));
    EXPECT_TRUE(pattern.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(pattern.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
    EXPECT_TRUE(QDir(QFileInfo(first).path()).isEmpty());

    // Supplies the scheduler, the board and the file operations only; the library itself is at the
    // path returned above, outside this folder.
    StoreTestFolder f;
    SnippetStore store(first, f.scheduler, f.statusCenter, f.files);
    EXPECT_TRUE(store.snippets().isEmpty());
    EXPECT_FALSE(store.isReadOnly());
}

TEST_F(DefaultLibraryLocationTest, SelfTestEndsTheProgramWhenItsFolderCannotBeMade) {
    // A plain file where a parent folder is needed makes creating the folder fail with "Not a
    // directory".
    QFile blocker(home.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("TMPDIR", home.filePath("not-a-folder/tmp").toLocal8Bit());
    // EXPECT_EXIT runs the call in a child process, so ending the program doesn't end the test
    // run. It checks exit code 1 and matches the pattern against what the child wrote to standard
    // error.
    EXPECT_EXIT(SnippetStore::defaultLibraryURL(LaunchMode::fromArguments({"keyquill", "--selftest"}), files),
                testing::ExitedWithCode(1), "^Cannot create temporary store: Not a directory\\.\n$");
}
} // namespace
