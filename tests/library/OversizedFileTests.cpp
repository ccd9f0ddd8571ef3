/*
 * Puts one file just over the size cap into a store folder, opens the stores on it and checks how
 * they recover. The first test reads such a file directly; the second runs a table of cases over
 * the library, history, drafts and usage files and over two of the backups. Each case first writes
 * its good or undecodable neighbours, then the oversized file, and opens the store last, because
 * opening is what loads and recovers. The content, the folder and the reported message are
 * compared next, and saves follow to show that the store still works.
 */
#include "library/DraftStore.h"
#include "library/SnippetStore.h"
#include "library/UsageStore.h"
#include "library/VersionStore.h"
#include "tests/library/StoreTestFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// A data file beyond the size cap is never read (it would take as much memory): each store takes it for a
// damaged file and recovers as from one, setting the file aside whole. The files are sparse, so they take
// neither disk nor memory.
namespace {

// Has to stay above the three contents below: objects at namespace scope are initialized in the
// order they are defined in a file, and these are built from it. Sharing the id also ties the
// draft and the history to the snippet Alpha, so contentOf can look them up.
const QString idA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QByteArray library =
    StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(idA, "Alpha", "first")});
// One version, numbered 1, so the next number is 2. Its text appears in contentOf when the history
// was loaded.
const QByteArray versions =
    R"({"pendingPurge":[],"schemaVersion":1,"snippets":{")" + idA.toUtf8() +
    R"(":{"baselineTaken":true,"nextNumber":2,"versions":[{"date":1,"kind":"saved","number":1,"text":"kept version"}]}}})";
const QByteArray drafts =
    R"({"pendingPurge":[],"schemaVersion":1,"snippets":{")" + idA.toUtf8() + R"(":"kept draft"}})";
// One byte over the cap is the smallest size that has to be refused, so a comparison that is off
// by one would show.
const qint64 oversized = FileOperations::largestDataFile + 1;

// Allocated blocks, in bytes: a copy of a sparse file would have them all.
qint64 allocatedBytes(const QString& path) {
    // Zeroed, so a failed stat yields 0 beside the failed expectation instead of a random number.
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // st_blocks counts units of 512 bytes on Linux and macOS, whatever the file system's own block
    // size. The file's length would not do here, as it is the same for a sparse file and a full
    // copy.
    return qint64(status.st_blocks) * 512;
}

// Returns void because ASSERT_GE needs that. A failed assertion leaves this helper but not the
// test that called it.
void makeOversized(const StoreTestFolder& folder, const QString& name) {
    const int descriptor =
        ::open(QFile::encodeName(folder.pathOf(name)).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    // Growing an empty file this way leaves a hole that reads as zeros, so no data is written.
    EXPECT_EQ(::ftruncate(descriptor, oversized), 0);
    ::close(descriptor);
}

// What the stores hold: the labels, then the draft and the history of the first snippet, then the usage.
QStringList contentOf(SnippetStore& store) {
    // The draft and the usage add a line even when there is nothing to show, while an empty
    // history adds none. A loaded library with nothing beside it gives "Alpha", "no draft", "0
    // uses".
    QStringList content;
    for (const Snippet& snippet : store.snippets())
        content << snippet.label;
    content << store.drafts().draft(QUuid(idA)).value_or("no draft");
    for (const VersionStore::Version& version : store.versions().versions(QUuid(idA)))
        content << version.text;
    content << QStringLiteral("%1 uses").arg(store.usage().data().lifetimeTotal);
    return content;
}

TEST(OversizedFileTest, ReadingAFileBeyondTheCapFailsWithoutReadingIt) {
    StoreTestFolder f;
    makeOversized(f, "snippets.json");
    // A value to recognize: a failed read must leave the caller's bytes untouched, neither cleared
    // nor partly filled.
    QByteArray bytes = "as it was";

    EXPECT_EQ(f.files.readFile(f.pathOf("snippets.json"), bytes), FileOperations::fileTooLarge);
    EXPECT_EQ(bytes, "as it was");
    // Pins the sentence that the library's reports in the next test are built around.
    EXPECT_EQ(FileOperations::errorDescription(FileOperations::fileTooLarge),
              QStringLiteral("The file is larger than 256 MB, the most Keyquill reads."));
}

TEST(OversizedFileTest, AFileBeyondTheCapIsSetAsideUnreadAsADamagedFileOfItsStore) {
    using Reported = std::function<std::optional<QString>(SnippetStore&, StoreTestFolder&)>;
    const Reported lastError = [](SnippetStore&, StoreTestFolder& f) { return f.statusCenter.lastError(); };
    struct Case {
        const char* name;
        // Inside Case this name hides the size constant; in the test's body a plain "oversized"
        // still means the size.
        QString oversized;
        std::function<void(StoreTestFolder&)> arrange;
        // Where the oversized file ends, by the start of its name.
        QString setAsideAs;
        // The usage case asks the store for its own save error; the others read the status center.
        Reported reported;
        // {F} is the folder, {Q} where the oversized file was set aside.
        QString expectedReport;
        QStringList expectedContent;
    };
    // The side-file cases need a good library, so that "Alpha" in the content shows the damage did
    // not spread to it.
    const auto withLibrary = [](StoreTestFolder& f) { f.write("snippets.json", library); };
    const QString tooLarge = QStringLiteral("The file is larger than 256 MB, the most Keyquill reads.");
    // Names made from the wall timestamp can be given whole, or up to a varying end for the
    // library's backup. The side files' quarantine names end in a new UUID, so just their start is
    // given. The history's backup is expected to stay under its own name.
    const std::vector<Case> cases = {
        {"the library, without a backup",
         "snippets.json",
         [](StoreTestFolder&) {},
         "snippets.json.corrupt-" + QString(StoreTestFolder::wallTimestamp),
         lastError,
         "Could not load snippets: " + tooLarge + " Saved the original file at {Q}.",
         {"no draft", "0 uses"}},
        {"the library, restored from its backup",
         "snippets.json",
         [](StoreTestFolder& f) { f.write("snippets.json.bak", library); },
         "snippets.json.corrupt-" + QString(StoreTestFolder::wallTimestamp),
         lastError,
         "Your snippet library was restored from the backup at {F}/snippets.json.bak. The corrupt file was "
         "saved at {Q}.",
         {"Alpha", "no draft", "0 uses"}},
        {"the library's backup, read because the library does not decode",
         "snippets.json.bak",
         [](StoreTestFolder& f) { f.write("snippets.json", "{}"); },
         "snippets.json.bak.corrupt-" + QString(StoreTestFolder::wallTimestamp) + "-",
         lastError,
         "Could not load snippets: The data isn't a list of snippets. Saved the original file at "
         "{F}/snippets.json.corrupt-" +
             QString(StoreTestFolder::wallTimestamp) + ".",
         {"no draft", "0 uses"}},
        {"the history, restored from its backup",
         "versions.json",
         [&](StoreTestFolder& f) {
             withLibrary(f);
             f.write("versions.json.bak", versions);
         },
         "versions.json.corrupt-",
         lastError,
         "Recovered snippet history from versions.json.bak. The original was saved at {Q}.",
         {"Alpha", "no draft", "kept version", "0 uses"}},
        {"the history, without a backup",
         "versions.json",
         withLibrary,
         "versions.json.corrupt-",
         lastError,
         "Could not load snippet history. The original was saved at {Q}. Your snippets are unchanged.",
         {"Alpha", "no draft", "0 uses"}},
        {"the history's backup, read because the history does not decode",
         "versions.json.bak",
         [&](StoreTestFolder& f) {
             withLibrary(f);
             // Text that does not decode sends the store on to the backup, which is the oversized
             // file in this case.
             f.write("versions.json", "not JSON");
         },
         "versions.json.bak",
         lastError,
         "Could not load snippet history. The original was saved at {F}/versions.json.corrupt-{UUID}. Your "
         "snippets are unchanged.",
         {"Alpha", "no draft", "0 uses"}},
        {"the drafts, restored from their backup",
         "drafts.json",
         [&](StoreTestFolder& f) {
             withLibrary(f);
             f.write("drafts.json.bak", drafts);
         },
         "drafts.json.corrupt-",
         lastError,
         "Recovered snippet drafts from drafts.json.bak. The original was saved at {Q}.",
         {"Alpha", "kept draft", "0 uses"}},
        {"the drafts, without a backup",
         "drafts.json",
         withLibrary,
         "drafts.json.corrupt-",
         lastError,
         "Could not load snippet drafts. The original was saved at {Q}. Your saved snippets are unchanged.",
         {"Alpha", "no draft", "0 uses"}},
        {"the usage counts",
         "usage.json",
         withLibrary,
         "usage.json.corrupt-",
         [](SnippetStore& store, StoreTestFolder&) { return store.usage().saveError(); },
         {},
         {"Alpha", "no draft", "0 uses"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StoreTestFolder f;
        testCase.arrange(f);
        // Comes after arrange and truncates, so the oversized file wins if both use the same name.
        makeOversized(f, testCase.oversized);
        const std::unique_ptr<SnippetStore> store = f.openStore();

        // Too large counts as damage, not as a read error, so the store stays open for changes.
        EXPECT_FALSE(store->isReadOnly());
        EXPECT_EQ(contentOf(*store), testCase.expectedContent);
        // The filter would match anywhere in a name, hence the anchor; the escape keeps the dots
        // literal.
        const QStringList setAside =
            f.entries().filter(QRegularExpression("^" + QRegularExpression::escape(testCase.setAsideAs)));
        // Stops here on a wrong count, because front() below needs an entry.
        ASSERT_EQ(setAside.size(), 1) << f.entries().join(' ').toStdString();
        EXPECT_EQ(QFileInfo(f.pathOf(setAside.front())).size(), oversized);
        // Moved, not copied: it is still the sparse file.
        EXPECT_LT(allocatedBytes(f.pathOf(setAside.front())), 1'048'576);
        QString expectedReport = QString(testCase.expectedReport)
                                     .replace("{Q}", f.pathOf(setAside.front()))
                                     .replace("{F}", f.path());
        // The quarantine of an undecodable file that is not the oversized one, named with a new UUID.
        const QStringList undecodableCopies = f.entries().filter("versions.json.corrupt-");
        // The placeholder occurs just in the case where the history is undecodable and its backup
        // oversized. In the other history cases the replacement finds nothing and changes nothing.
        if (!undecodableCopies.isEmpty())
            expectedReport.replace("versions.json.corrupt-{UUID}", undecodableCopies.front());
        EXPECT_EQ(testCase.reported(*store, f),
                  testCase.expectedReport.isEmpty() ? std::nullopt : std::optional<QString>(expectedReport));

        // Saving goes on, beside what was set aside.
        store->newSnippet();
        store->flushPendingSave();
        // In the cases that end with an empty library this id belongs to no loaded snippet, and
        // the use must still be saved without an error.
        store->usage().recordUse(QUuid(idA), QStringLiteral("Alpha"));
        store->usage().flush();
        EXPECT_EQ(store->saveError(), std::nullopt);
        EXPECT_EQ(store->usage().saveError(), std::nullopt);
        // A backup left in place is a damaged backup: the first save refreshes it, as any other.
        if (setAside.front() != testCase.oversized) {
            // The saves above must not overwrite or shorten the file that was set aside.
            EXPECT_EQ(QFileInfo(f.pathOf(setAside.front())).size(), oversized);
        }
    }
}

} // namespace
