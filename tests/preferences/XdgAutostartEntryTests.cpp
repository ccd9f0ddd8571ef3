/*
 * Checks the desktop file that opens the program at login: where it lies, what it contains, when
 * it counts as on, and how a failed write reaches the preferences model. The fixture moves
 * XDG_CONFIG_HOME into a temporary folder, so its tests work on real files without touching the
 * user's own, and they ask for the default path after SetUp has run. Two tests go through
 * PreferencesModel and the entry's service, others call the entry directly. The quoting rules are
 * tested as plain string work, without the fixture.
 */
#include "platform/desktop/XdgAutostartEntry.h"
#include "preferences/PreferencesModel.h"
#include "tests/support/QStringPrinting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Points XDG_CONFIG_HOME at a folder of the test's own and puts the old value back afterwards.
class AutostartTest : public testing::Test {
protected:
    void SetUp() override {
        // qgetenv returns an empty array both for an unset variable and for an empty one, so this
        // flag is what tells them apart in TearDown.
        m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    }
    void TearDown() override {
        // Putting back an empty value would leave the variable set, so one that was absent before
        // has to be unset.
        if (m_hadConfigHome)
            qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    static QByteArray read(const QString& path) {
        QFile file(path);
        // A file that is missing or unreadable reads as empty, so a comparison with the expected
        // bytes fails instead of crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir configHome;

private:
    bool m_hadConfigHome = false;
    QByteArray m_oldConfigHome;
};

TEST_F(AutostartTest, TheEntryLivesInTheAutostartFolderOfTheConfigHome) {
    EXPECT_EQ(XdgAutostartEntry::defaultFilePath(),
              configHome.filePath(QStringLiteral("autostart/keyquill.desktop")));
    // The specification asks for an absolute path, so an empty or relative value falls back to
    // .config in the home folder. TearDown also undoes these changes.
    for (const char* ignored : {"", "relative/config"}) {
        SCOPED_TRACE(ignored);
        qputenv("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(XdgAutostartEntry::defaultFilePath(),
                  QDir::homePath() + "/.config/autostart/keyquill.desktop");
    }
}

TEST_F(AutostartTest, TheLoginToggleWritesAndRemovesTheEntry) {
    const QString path = XdgAutostartEntry::defaultFilePath();
    // The entry is a temporary that is gone after this statement, so the service the model keeps
    // must work without it.
    PreferencesModel model({}, XdgAutostartEntry(path, QStringLiteral("/usr/bin/keyquill")).service());
    QStringList announced;
    model.announce = [&](const QString& text) { announced << text; };
    EXPECT_EQ(model.loginStatus(), LoginItemService::Status::notRegistered);

    model.setLoginEnabled(true);
    EXPECT_EQ(model.loginStatus(), LoginItemService::Status::enabled);
    EXPECT_EQ(read(path), "[Desktop Entry]\nType=Application\nName=Keyquill\nExec=\"/usr/bin/keyquill\"\n");

    model.setLoginEnabled(false);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(model.loginStatus(), LoginItemService::Status::notRegistered);
    // Switching off when there is no file left to remove counts as success and must set no error.
    model.setLoginEnabled(false);
    EXPECT_FALSE(model.loginError().has_value());
    EXPECT_TRUE(announced.isEmpty());
}

TEST_F(AutostartTest, AnEntryTheDesktopMarkedHiddenIsOff) {
    const QString path = XdgAutostartEntry::defaultFilePath();
    const XdgAutostartEntry entry(path, QStringLiteral("/usr/bin/keyquill"));
    // The result holds a value when the write failed, and the rest of the test needs the file to
    // be there.
    ASSERT_FALSE(entry.setEnabled(true).has_value());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The entry ends in a newline, so the appended text becomes a line of its own.
    file.write("Hidden=true\n");
    file.close();
    EXPECT_EQ(entry.status(), LoginItemService::Status::notRegistered);

    // Switching on again must override the Hidden line, not just notice that a file exists.
    ASSERT_FALSE(entry.setEnabled(true).has_value());
    EXPECT_EQ(entry.status(), LoginItemService::Status::enabled);
}

// Opening a FIFO would wait for a writer for ever; such an entry counts as off.
TEST_F(AutostartTest, AFifoInPlaceOfTheEntryIsOffAndNeverOpened) {
    const QString path = XdgAutostartEntry::defaultFilePath();
    // The new config home is empty, and mkfifo does not create missing parent folders.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(XdgAutostartEntry(path, QStringLiteral("/usr/bin/keyquill")).status(),
              LoginItemService::Status::notRegistered);
}

TEST_F(AutostartTest, AFolderThatCannotBeMadeIsReportedAndAnnounced) {
    // A plain file takes the name the folder needs. This makes the write fail even for root, whom
    // folder permissions would not stop.
    QFile blocker(configHome.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = XdgAutostartEntry::defaultFilePath();
    PreferencesModel model({}, XdgAutostartEntry(path, QStringLiteral("/usr/bin/keyquill")).service());
    QStringList announced;
    model.announce = [&](const QString& text) { announced << text; };

    model.setLoginEnabled(true);
    const QString message =
        QStringLiteral("Keyquill couldn't be set to open at login because the file %1 couldn't be written.")
            .arg(path);
    EXPECT_EQ(model.loginError(), message);
    EXPECT_EQ(announced, QStringList{message});
    EXPECT_EQ(model.loginStatus(), LoginItemService::Status::notRegistered);
}

TEST(XdgAutostartEntry, QuotesTheExecutableAsOneArgument) {
    const std::vector<std::pair<QString, QString>> cases = {
        {"/usr/bin/keyquill", R"("/usr/bin/keyquill")"},
        {"/opt/Key quill/keyquill", R"("/opt/Key quill/keyquill")"},
        // Inside quotes, " ` $ and \ take a backslash, which the string escapes double again.
        {R"(/a"b`c$d\e)", R"("/a\\"b\\`c\\$d\\\\e")"},
        {"/tmp/100%/keyquill", R"("/tmp/100%%/keyquill")"},
        {"/tmp/a\nb", R"("/tmp/a\nb")"},
        {"/tmp/x;rm -rf ~", R"("/tmp/x;rm -rf ~")"},
    };
    for (const auto& [path, exec] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(XdgAutostartEntry::execValue(path), exec);
    }
}

} // namespace
