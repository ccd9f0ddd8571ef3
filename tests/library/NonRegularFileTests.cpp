/*
 * Plants a FIFO under a name the stores use and checks that they answer with an error message
 * instead of waiting. The first test covers files that are read: it checks whether the library
 * became read-only, which error is reported, and that the FIFO is still there. The second covers
 * working files: one save fails, the FIFO is gone, and the next save succeeds. A store that did
 * open the FIFO in blocking mode could show up as a hanging test rather than a failed expectation.
 */
#include "library/SnippetStore.h"
#include "tests/library/StoreTestFolder.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

// A FIFO where a store expects its file would block open(2) until some other program opened the other end:
// the stores must refuse it at once as a file they cannot read or write, and leave it where it is.
namespace {

const QString idA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QByteArray library =
    StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(idA, "Alpha", "first")});

void makeFifo(const StoreTestFolder& folder, const QString& name) {
    // Mode 0600 gives the user full access, so a refusal is due to the file's type and not its
    // permissions. A failed assertion leaves only this helper, not the calling test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.pathOf(name)).constData(), 0600), 0) << name.toStdString();
}

bool isFifo(const StoreTestFolder& folder, const QString& name) {
    struct stat status {};
    // lstat does not follow links, so a link that leads to a FIFO does not count as one, and
    // neither does a missing name.
    return ::lstat(QFile::encodeName(folder.pathOf(name)).constData(), &status) == 0 &&
           S_ISFIFO(status.st_mode);
}

TEST(NonRegularFileTest, AFifoInPlaceOfAnyFileTheStoresReadMakesThatStoreReadOnly) {
    using Reported = std::function<std::optional<QString>(SnippetStore&, StoreTestFolder&)>;
    // Problems with the library are read from the status center, those of the other stores from
    // their own save error. Both arguments are always passed so that one signature serves both.
    const Reported lastError = [](SnippetStore&, StoreTestFolder& f) { return f.statusCenter.lastError(); };
    struct Case {
        const char* name;
        QString fifo;
        std::function<void(StoreTestFolder&)> arrange;
        bool libraryReadOnly;
        Reported reported;
        QString expected;
    };
    // {F} is replaced by the temporary folder's path, known only once the case runs. The linked
    // case expects this same text, so the message must name the link, snippets.json, and not its
    // target.
    const QString unreadableLibrary = QStringLiteral(
        "Could not read your snippet library at {F}/snippets.json: Not a regular file. Saving is disabled so "
        "the file is not overwritten.");
    // Only the cases that spoil the library or its backup expect it to be read-only; a fault in
    // the history, drafts or usage counts must leave it writable.
    const std::vector<Case> cases = {
        {"the library", "snippets.json", [](StoreTestFolder&) {}, true, lastError, unreadableLibrary},
        {"the target of a linked library", "elsewhere.json",
         [](StoreTestFolder& f) { QFile::link(f.pathOf("elsewhere.json"), f.pathOf("snippets.json")); }, true,
         lastError, unreadableLibrary},
        {"the library's backup, read because the library does not decode", "snippets.json.bak",
         [](StoreTestFolder& f) { f.write("snippets.json", "{}"); }, true, lastError,
         "Could not recover unreadable snippets at {F}/snippets.json: Not a regular file. Original files are "
         "preserved; saving is disabled."},
        {"the history", "versions.json", [](StoreTestFolder& f) { f.write("snippets.json", library); }, false,
         [](SnippetStore& store, StoreTestFolder&) { return store.versions().saveError(); },
         "Not a regular file."},
        {"the history's backup, read because the history does not decode", "versions.json.bak",
         [](StoreTestFolder& f) {
             // A valid library confines the fault to the history, and the undecodable history
             // sends the store on to the backup, where the FIFO waits.
             f.write("snippets.json", library);
             f.write("versions.json", "not JSON");
         },
         false, [](SnippetStore& store, StoreTestFolder&) { return store.versions().saveError(); },
         "Not a regular file."},
        {"the drafts", "drafts.json", [](StoreTestFolder& f) { f.write("snippets.json", library); }, false,
         [](SnippetStore& store, StoreTestFolder&) { return store.drafts().saveError(); },
         "Not a regular file."},
        {"the drafts' backup, read because the drafts do not decode", "drafts.json.bak",
         [](StoreTestFolder& f) {
             f.write("snippets.json", library);
             f.write("drafts.json", "not JSON");
         },
         false, [](SnippetStore& store, StoreTestFolder&) { return store.drafts().saveError(); },
         "Not a regular file."},
        {"the usage counts", "usage.json", [](StoreTestFolder& f) { f.write("snippets.json", library); },
         false, [](SnippetStore& store, StoreTestFolder&) { return store.usage().saveError(); },
         "The file “usage.json” couldn’t be read: Not a regular file."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StoreTestFolder f;
        makeFifo(f, testCase.fifo);
        // The folder must be complete before the store opens, as the checks look at the state
        // right after opening.
        testCase.arrange(f);

        const std::unique_ptr<SnippetStore> store = f.openStore();

        EXPECT_EQ(store->isReadOnly(), testCase.libraryReadOnly);
        EXPECT_EQ(testCase.reported(*store, f), QString(testCase.expected).replace("{F}", f.path()));
        EXPECT_TRUE(isFifo(f, testCase.fifo));
    }
}

TEST(NonRegularFileTest, AFifoInPlaceOfAWorkingFileFailsOneSaveAndGoesLikeAnyFailedWorkingFile) {
    struct Case {
        const char* name;
        QString fifo;
        // Runs twice on the same store, so it makes a new change each time; otherwise the second
        // save might have nothing to write.
        std::function<std::optional<QString>(SnippetStore&)> save;
        QString expectedError;
    };
    const std::vector<Case> cases = {
        {"the library's", "snippets.json.tmp",
         [](SnippetStore& store) {
             store.newSnippet();
             store.flushPendingSave();
             return store.saveError();
         },
         "Not a regular file."},
        {"the usage counts'", "usage.json.tmp",
         [](SnippetStore& store) {
             store.usage().recordUse(QUuid(idA), "Alpha");
             store.usage().flush();
             return store.usage().saveError();
         },
         "The file “usage.json” couldn’t be saved: Not a regular file."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StoreTestFolder f;
        f.write("snippets.json", library);
        // Planted before the store opens, so opening must leave it alone too: the first save still
        // has to run into it.
        makeFifo(f, testCase.fifo);
        const std::unique_ptr<SnippetStore> store = f.openStore();

        EXPECT_EQ(testCase.save(*store), testCase.expectedError);
        // The failed save must not have touched the library's own bytes.
        EXPECT_EQ(f.read("snippets.json"), library);
        // The failed save has removed the FIFO, which frees the name for the retry below.
        EXPECT_FALSE(f.files.exists(f.pathOf(testCase.fifo)));

        // The retry must also clear the earlier error, not just write the file.
        EXPECT_EQ(testCase.save(*store), std::nullopt);
    }
}

} // namespace
