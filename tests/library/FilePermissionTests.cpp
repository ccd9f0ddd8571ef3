/*
 * Checks the permission bits of the files and folders the stores leave on disk. One test starts
 * without a data folder and saves through two launches, so that backups exist as well; the other
 * sets modes on existing files, saves again and compares. The umask and XDG_DATA_HOME belong to
 * the whole process, so the fixture saves them before each test and puts them back afterwards.
 */
#include "library/SnippetStore.h"
#include "tests/library/StoreTestFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Snippets are personal data: what the stores create is for the user alone, and a rewrite keeps the mode
// the user gave a file.
namespace {

const QString idA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QByteArray library =
    StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(idA, "Alpha", "first")});

unsigned modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // The mask drops the file type and keeps the mode bits: 0100600 for a regular file becomes
    // 0600.
    return status.st_mode & 07777;
}

void setMode(const QString& path, unsigned mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Under the common umask, which leaves what a program creates readable by everyone.
class FilePermissionTest : public testing::Test {
protected:
    void SetUp() override {
        // With 022 a file requested as 0666 ends up 0644 and a folder requested as 0777 ends up
        // 0755, so the private modes cannot come about by accident.
        m_umask = ::umask(022);
        m_dataHome = qgetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        ::umask(m_umask);
        // A null value means the variable was not set, which differs from set but empty.
        if (m_dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_dataHome);
    }

private:
    mode_t m_umask = 0;
    QByteArray m_dataHome;
};

TEST_F(FilePermissionTest, ANewInstallMakesPrivateFoldersAndFiles) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    FileOperations fileOperations;
    // The "data" folder does not exist yet, so both levels checked next must come from this call.
    const QString libraryURL = SnippetStore::defaultLibraryURL(LaunchMode(), fileOperations);
    EXPECT_EQ(modeOf(home.filePath("data")), 0700u);
    EXPECT_EQ(modeOf(home.filePath("data/Keyquill")), 0700u);

    StoreTestFolder f;
    for (int launch = 0; launch < 2; ++launch) {
        // Only the scheduler, status center and file operations of the test folder are used here;
        // the data goes under the XDG folder.
        SnippetStore store(libraryURL, f.scheduler, f.statusCenter, f.files);
        const Snippet snippet = store.newSnippet();
        store.setDraft(QStringLiteral("unsaved words"), snippet.id, false);
        store.flushPendingSave();
        store.usage().recordUse(snippet.id, snippet.label);
        store.usage().flush();
        EXPECT_FALSE(store.saveError());
        EXPECT_FALSE(store.usage().saveError());
    }

    const QDir folder(home.filePath("data/Keyquill"));
    const QStringList files = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The second launch's first saves kept the first launch's files as the backups.
    for (const char* name :
         {"drafts.json", "drafts.json.bak", "snippets.json", "snippets.json.bak", "usage.json"})
        EXPECT_TRUE(files.contains(name)) << name << " among " << files.join(' ').toStdString();
    // Checks whatever is in the folder, hidden files included, so an unexpected extra file must be
    // private too.
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(modeOf(folder.filePath(name)), 0600u);
    }
}

// Also a file the user made read-only, which is still replaced as a whole.
TEST_F(FilePermissionTest, ARewriteKeepsTheModeTheFileHadAndItsBackupGetsTheSame) {
    for (const unsigned mode : {0600u, 0640u, 0604u, 0444u}) {
        // The trace prints the mode in decimal: 0640 shows as 416.
        SCOPED_TRACE(mode);
        StoreTestFolder f;
        f.write("snippets.json", library);
        setMode(f.pathOf("snippets.json"), mode);
        const std::unique_ptr<SnippetStore> store = f.openStore();
        // Nothing has been used yet, but this flush must leave a usage.json whose mode can be set.
        store->usage().flush();
        setMode(f.pathOf("usage.json"), mode);

        store->newSnippet();
        store->flushPendingSave();
        store->usage().recordUse(QUuid(idA), "Alpha");
        store->usage().flush();

        ASSERT_FALSE(store->saveError());
        ASSERT_EQ(f.read("snippets.json.bak"), library);
        EXPECT_EQ(modeOf(f.pathOf("snippets.json")), mode);
        EXPECT_EQ(modeOf(f.pathOf("snippets.json.bak")), mode);
        // Proves the file was rewritten after its mode was set; otherwise the mode check would
        // pass on an untouched file.
        EXPECT_TRUE(f.read("usage.json").contains(R"("lifetimeTotal":1)"));
        EXPECT_EQ(modeOf(f.pathOf("usage.json")), mode);
    }
}

} // namespace
