#include "app/AppDelegate.h"
#include "app/MenuBarView.h"
#include "library/Snippet.h"
#include "library/SnippetJSON.h"
#include "library/UuidText.h"
#include "platform/KeyPositionTable.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/x11/DisplayLossExit.h"
#include "platform/x11/X11ClipboardOwner.h"
#include "tests/app/DBusMenuClient.h"
#include "tests/app/DisplayObserver.h"
#include "tests/app/FakeClipboardManager.h"
#include "tests/app/FakeLogind.h"
#include "tests/app/FakeStatusNotifierWatcher.h"
#include "tests/app/KeyquillDesktopTest.h"
#include "tests/app/KeyquillProcess.h"
#include "tests/app/TrayHostOnTheBus.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/XvfbServer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include <X11/Xlib.h>

// The built program on a display of the test's own (Xvfb, no window manager, no tray unless a test plays one)
// and on the test program's private buses, checked through what the X server and the files show.

namespace {

const QString snippetsTitle = QStringLiteral("Snippets");
// Without it the server resets whenever its last client leaves, refusing connections meanwhile.
const QStringList keepRunning{"-noreset"};
// The item of a tray menu whose label, shown without its access-key marks and its key binding, is `shown`.
std::optional<int> menuItem(const DBusMenuClient::Node& menu, const QString& shown) {
    for (const DBusMenuClient::Node& item : menu.children) {
        if (item.label().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('_')) == shown)
            return item.id;
        if (const std::optional<int> found = menuItem(item, shown))
            return found;
    }
    return std::nullopt;
}

// The menu that the running Keyquill exports to `tray`.
std::optional<DBusMenuClient> exportedMenu(const TrayHostOnTheBus& tray) {
    if (!waitUntil([&] { return !tray.items().isEmpty(); }))
        return std::nullopt;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString item = tray.items().constFirst();
    const std::optional<QString> menuPath = DBusMenuClient::menuPath(bus, item);
    if (!menuPath)
        return std::nullopt;
    return DBusMenuClient(bus, item, *menuPath);
}

// Keyquill started beside the desktop's tray once the tray is up, and the menu it exports there.
struct KeyquillBesideATray {
    KeyquillBesideATray(const QString& home, const QByteArray& display) : keyquill(home, display) {
        if (!tray.isRegistered())
            return;
        keyquill.start();
        menu = exportedMenu(tray);
    }

    TrayHostOnTheBus tray;
    KeyquillProcess keyquill;
    std::optional<DBusMenuClient> menu;
};

// Chooses the item labelled `shown` in the tray menu. The menu is read anew each time: its rows change with
// the library.
bool clickTrayMenuItem(const DBusMenuClient& menu, const QString& shown) {
    const std::optional<DBusMenuClient::Node> layout = menu.layout();
    const std::optional<int> item = layout ? menuItem(*layout, shown) : std::nullopt;
    return item && menu.click(*item);
}

// Waits until the running Keyquill's status line holds `part`.
bool statusShows(const QString& part) {
    return waitUntil([&] {
        return SingleInstance::runningStatusReport(QDBusConnection::sessionBus())
            .value_or(QString())
            .contains(part);
    });
}

// Chooses New Snippet in the tray menu and waits until the running Keyquill reports `count` snippets.
bool createSnippetOverTheTray(const DBusMenuClient& menu, int count) {
    return clickTrayMenuItem(menu, MenuBarView::newSnippetTitle) &&
           statusShows(QStringLiteral(" snippets=%1 ").arg(count));
}

// The text of a tray item's ToolTip property (icon name, pictures, title, description).
struct TrayToolTip {
    QString title;
    QString description;
};

TrayToolTip toolTipOf(const QVariant& value) {
    TrayToolTip tip;
    const QDBusArgument argument = value.value<QDBusArgument>();
    QString iconName;
    argument.beginStructure();
    argument >> iconName;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
    }
    argument.endArray();
    argument >> tip.title >> tip.description;
    argument.endStructure();
    return tip;
}

// Keyquill as it runs where no session bus can be reached: the address names a socket that is not there, so
// neither the test's bus nor one started for the display is found.
void withoutSessionBus(KeyquillProcess& keyquill, const QString& home) {
    QProcessEnvironment environment = keyquill.process.processEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/no-bus");
    keyquill.process.setProcessEnvironment(environment);
}

// A file as it stands: a write through a working file shows as a new inode, a write in place as a new
// modification time.
struct FileState {
    QByteArray bytes;
    ino_t inode = 0;
    qint64 modifiedNanoseconds = 0;
    bool operator==(const FileState&) const = default;

    static FileState of(const QString& path) {
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return {};
        return {KeyquillDesktopTest::readFile(path), status.st_ino,
                qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
    }
};

class DesktopProcessTest : public KeyquillDesktopTest {
protected:
    // The Snippets window once it is on screen; 0 when it never came.
    // The window is titled after its selected snippet, "Snippets" while none is selected.
    unsigned long waitForSnippetsWindow(const QString& title = snippetsTitle) {
        unsigned long window = 0;
        waitUntil([&] {
            window = observer.findWindow(title);
            return observer.isViewable(window);
        });
        return observer.isViewable(window) ? window : 0;
    }
};

} // namespace

TEST_F(DesktopProcessTest, WithoutATrayTheSnippetsWindowOpensAboutASecondAfterLaunch) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    KeyquillProcess keyquill(home.path(), server.display());
    keyquill.start();
    const unsigned long window = waitForSnippetsWindow();
    ASSERT_NE(window, 0ul) << keyquill.process.readAllStandardError().toStdString();
    // The window waits a second after the launch, which comes after the process started.
    EXPECT_GE(sinceStart.elapsed(), 900);
    const QSize size = observer.size(window);
    EXPECT_GE(size.width(), 900);
    EXPECT_GE(size.height(), 560);
    EXPECT_EQ(observer.countWindows(snippetsTitle), 1);
    quit(keyquill);
}

TEST_F(DesktopProcessTest, ALaterLaunchBringsTheClosedSnippetsWindowBackInFrontWithTheFocus) {
    markWelcomeSeen();
    KeyquillProcess first(home.path(), server.display());
    first.start();
    const unsigned long window = waitForSnippetsWindow();
    ASSERT_NE(window, 0ul) << first.process.readAllStandardError().toStdString();

    // Closed from its title bar, while the user works in another program.
    observer.askToClose(window);
    ASSERT_TRUE(waitUntil([&] { return !observer.isViewable(window); }));
    const unsigned long other = observer.openFocusedWindow();
    ASSERT_TRUE(waitUntil([&] { return observer.frontWindow() == other && observer.inputFocus() == other; }));

    KeyquillProcess second(home.path(), server.display());
    second.start();
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);

    unsigned long shown = 0;
    EXPECT_TRUE(waitUntil([&] {
        shown = observer.findWindow(snippetsTitle);
        return observer.isViewable(shown) && observer.frontWindow() == shown &&
               observer.inputFocus() == shown;
    })) << "front "
        << observer.frontWindow() << ", focus " << observer.inputFocus() << ", Snippets " << shown;
    // One Snippets window, back again; no second one was built beside it.
    EXPECT_EQ(observer.countWindows(snippetsTitle), 1);
    quit(first);
}

// Without a session bus (or with another session's), the running Keyquill cannot be asked: its lock on the
// data folder turns a later launch away before it reads the library, and a status request too.
TEST_F(DesktopProcessTest, WithoutASessionBusALaterLaunchEndsWithItsStatusAndLeavesTheLibraryAlone) {
    writeLibrary({labelled(QStringLiteral("Kept"))});
    markWelcomeSeen();
    KeyquillProcess first(home.path(), server.display());
    withoutSessionBus(first, home.path());
    first.start();
    const unsigned long window = waitForSnippetsWindow(QStringLiteral("Kept"));
    ASSERT_NE(window, 0ul) << first.process.readAllStandardError().toStdString();
    const FileState library = FileState::of(dataFile("snippets.json"));
    ASSERT_FALSE(library.bytes.isEmpty());

    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray standardError;
    };
    for (const Case& testCase :
         {Case{{}, AppDelegate::alreadyRunningExitStatus, AppDelegate::alreadyRunningMessage},
          Case{{"--status"},
               AppDelegate::runningWithoutStatusExitStatus,
               AppDelegate::runningWithoutStatusMessage}}) {
        SCOPED_TRACE(testCase.arguments.join(' ').toStdString());
        KeyquillProcess later(home.path(), server.display());
        withoutSessionBus(later, home.path());
        later.start(testCase.arguments);
        ASSERT_TRUE(later.finish());
        EXPECT_EQ(later.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.process.exitCode(), testCase.exitCode);
        EXPECT_EQ(later.process.readAllStandardError(), testCase.standardError);
        EXPECT_EQ(observer.countWindows(QStringLiteral("Kept")), 1);
    }

    // The first one still runs with its window, and nothing touched the library meanwhile.
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_TRUE(observer.isViewable(window));
    EXPECT_TRUE(FileState::of(dataFile("snippets.json")) == library);
    quit(first);
    EXPECT_TRUE(first.process.readAllStandardError().isEmpty());
}

TEST_F(DesktopProcessTest, TheFirstLaunchShowsWelcomeWhichClosingCompletesForTheNextLaunch) {
    const QString welcomeTitle = QStringLiteral("Welcome to Keyquill");
    KeyquillProcess first(home.path(), server.display());
    first.start();
    unsigned long welcome = 0;
    ASSERT_TRUE(waitUntil([&] {
        welcome = observer.findWindow(welcomeTitle);
        return observer.isViewable(welcome);
    })) << first.process.readAllStandardError().toStdString();
    EXPECT_EQ(observer.size(welcome).width(), 500);

    // Closed from its title bar: the welcome is complete.
    observer.askToClose(welcome);
    ASSERT_TRUE(waitUntil([&] { return !observer.isViewable(welcome); }));
    EXPECT_TRUE(waitUntil([&] {
        return readFile(home.filePath("config/Keyquill/Keyquill.conf")).contains("hasShownWelcome=true");
    }));
    quit(first);

    KeyquillProcess second(home.path(), server.display());
    second.start();
    ASSERT_NE(waitForSnippetsWindow(), 0ul) << second.process.readAllStandardError().toStdString();
    EXPECT_EQ(observer.countWindows(welcomeTitle), 0);
    quit(second);
}

// What a StatusNotifierItem host reads and does: the item's name and tooltip, a primary click (Activate)
// that opens the menu, and the key equivalents as the items' "shortcut" property.
TEST_F(DesktopProcessTest, TheTrayItemIsNamedShowsItsStateAndOpensItsMenuOnAPrimaryClick) {
    Snippet greeting = labelled(QStringLiteral("A & B"));
    greeting.keyCode = 40;
    greeting.modifiers = Snippet::controlModifier | Snippet::optionModifier;
    writeLibrary({greeting});
    markWelcomeSeen();
    KeyquillBesideATray running(home.path(), server.display());
    ASSERT_TRUE(running.tray.isRegistered());
    ASSERT_TRUE(running.menu.has_value()) << running.keyquill.process.readAllStandardError().toStdString();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const QString item = running.tray.items().constFirst();

    EXPECT_EQ(
        DBusMenuClient::itemProperty(bus, item, QStringLiteral("Title")).value_or(QVariant()).toString(),
        QStringLiteral("Keyquill"));
    ASSERT_TRUE(running.menu->aboutToShow(0));
    const std::optional<DBusMenuClient::Node> layout = running.menu->layout();
    ASSERT_TRUE(layout.has_value());
    ASSERT_GE(layout->children.size(), 3);
    const std::optional<QVariant> toolTip =
        DBusMenuClient::itemProperty(bus, item, QStringLiteral("ToolTip"));
    ASSERT_TRUE(toolTip.has_value());
    EXPECT_EQ(toolTipOf(*toolTip).title, layout->children.at(0).label());

    // The snippet's row: its name as written, its key equivalent beside the label rather than in it.
    const DBusMenuClient::Node& row = layout->children.at(2);
    EXPECT_FALSE(row.label().contains(QLatin1Char('\t'))) << row.label().toStdString();
    EXPECT_EQ(row.label().remove(QLatin1Char('_')), QStringLiteral("A & B"));
    EXPECT_EQ(row.shortcut(),
              (QList<QStringList>{{QStringLiteral("Control"), QStringLiteral("Alt"), QStringLiteral("K")}}));
    ASSERT_TRUE(running.menu->closed(0));

    // Hosts that take the item for a menu open it themselves; the others send Activate on a primary click.
    const bool itemIsMenu =
        DBusMenuClient::itemProperty(bus, item, QStringLiteral("ItemIsMenu")).value_or(false).toBool();
    if (!itemIsMenu) {
        const qint64 processId = running.keyquill.process.processId();
        const QList<unsigned long> before = observer.viewableWindowsOf(processId);
        QDBusMessage activate = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                               QStringLiteral("org.kde.StatusNotifierItem"),
                                                               QStringLiteral("Activate"));
        activate << 200 << 10;
        QDBusConnection connection = bus;
        ASSERT_EQ(connection.call(activate).type(), QDBusMessage::ReplyMessage);
        unsigned long menu = 0;
        EXPECT_TRUE(waitUntil([&] {
            for (unsigned long window : observer.viewableWindowsOf(processId)) {
                if (!before.contains(window))
                    menu = window;
            }
            return menu != 0;
        })) << running.keyquill.process.readAllStandardError().toStdString();
    }

    // The program's windows carry its icon for the desktop's task bar and switcher.
    ASSERT_TRUE(clickTrayMenuItem(*running.menu, MenuBarView::snippetsTitle));
    const unsigned long snippets = waitForSnippetsWindow(QStringLiteral("A & B"));
    ASSERT_NE(snippets, 0ul);
    EXPECT_TRUE(observer.iconSizes(snippets).contains(QSize(64, 64))) << observer.iconSizes(snippets).size();
    quit(running.keyquill);
}

TEST_F(DesktopProcessTest, SigtermDuringAPendingLibrarySaveWritesEveryFileAndExitsZero) {
    Snippet kept = Snippet::makeNew();
    kept.label = QStringLiteral("Kept");
    writeLibrary({kept});
    markWelcomeSeen();
    KeyquillBesideATray running(home.path(), server.display());
    ASSERT_TRUE(running.tray.isRegistered());
    ASSERT_TRUE(running.menu.has_value()) << running.keyquill.process.readAllStandardError().toStdString();
    // The running Keyquill reports the new snippet; its library waits 0.3 s before it writes, and the signal
    // follows within milliseconds.
    ASSERT_TRUE(createSnippetOverTheTray(*running.menu, 2));
    quit(running.keyquill);
    // Everything registered on the bus for the tray was given back: the sanitized program reports nothing.
    EXPECT_TRUE(running.keyquill.process.readAllStandardError().isEmpty());

    const QJsonArray library = QJsonDocument::fromJson(readFile(dataFile("snippets.json"))).array();
    ASSERT_EQ(library.size(), 2);
    EXPECT_EQ(library.at(0).toObject().value("label").toString(), QStringLiteral("Kept"));
    const QJsonObject usage = QJsonDocument::fromJson(readFile(dataFile("usage.json"))).object();
    EXPECT_TRUE(usage.value("snippets").toObject().contains(UuidText::format(kept.id)));
}

// The Snippets window stays open with a draft in its editor while everything is taken down: the sanitized
// program ends with nothing to report.
TEST_F(DesktopProcessTest, SigtermWithAnUnsavedDraftInTheSnippetsWindowEndsCleanly) {
    markWelcomeSeen();
    KeyquillProcess keyquill(home.path(), server.display());
    keyquill.start();
    ASSERT_NE(waitForFocusedWindow(snippetsTitle), 0ul)
        << keyquill.process.readAllStandardError().toStdString();
    // A new snippet, with the keyboard in its name; past the keycaps and "Change…" into the text.
    ASSERT_TRUE(xdotool({"key", "ctrl+n"}));
    ASSERT_TRUE(waitUntil([&] { return labelsIn(readFile(dataFile("snippets.json"))).size() == 1; }))
        << keyquill.process.readAllStandardError().toStdString();
    ASSERT_TRUE(xdotool({"key", "--delay", "20", "Tab", "Tab", "Tab"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", "unsaved"}));
    ASSERT_TRUE(waitUntil([&] { return readFile(dataFile("drafts.json")).contains("unsaved"); }))
        << keyquill.process.readAllStandardError().toStdString();

    quit(keyquill);
    EXPECT_TRUE(keyquill.process.readAllStandardError().isEmpty());
}

TEST_F(DesktopProcessTest, SigtermDuringAPasteRestoresTheClipboardHandsItOverAndWritesTheFiles) {
    Snippet snippet = Snippet::makeNew();
    snippet.label = QStringLiteral("Greeting");
    snippet.text = QStringLiteral("Pasted by the hot key");
    constexpr int carbonKeyK = 40;
    snippet.keyCode = carbonKeyK;
    snippet.modifiers = Snippet::controlModifier | Snippet::optionModifier;
    writeLibrary({snippet});
    const QByteArray library = readFile(dataFile("snippets.json"));
    const std::optional<int> key = KeyPositionTable::x11KeyCode(carbonKeyK);
    ASSERT_TRUE(key.has_value());

    FakeClipboardManager manager(server.display(), true);
    ASSERT_TRUE(manager.isRunning());
    const Pasteboard::Item usersClipboard{{Pasteboard::plainTextType, "The user's own text"},
                                          {Pasteboard::utf8StringType, "The user's own text"}};
    X11ClipboardOwner user(server.display());
    ASSERT_TRUE(user.own(usersClipboard, CurrentTime));

    KeyquillProcess keyquill(home.path(), server.display());
    keyquill.start();
    // Asked rather than probed with a grab of our own, which the program could meet and count as taken.
    ASSERT_TRUE(statusShows(QStringLiteral(" snippets=1 conflicts=0 ")))
        << keyquill.process.readAllStandardError().toStdString();

    X11TestClient keyboard;

    keyboard.typeCombination(*key, Snippet::controlModifier | Snippet::optionModifier);
    // The snippet is on the clipboard: the paste is under way and the user's clipboard waits to come back.
    ASSERT_TRUE(waitUntil([&] {
        const unsigned long owner = observer.clipboardOwner();
        return owner != None && owner != user.window();
    }));
    quit(keyquill);

    EXPECT_EQ(manager.saveRequests(), 1);
    EXPECT_EQ(manager.saved(), usersClipboard);
    EXPECT_EQ(readFile(dataFile("snippets.json")), library);
    const QJsonObject usage = QJsonDocument::fromJson(readFile(dataFile("usage.json"))).object();
    EXPECT_TRUE(usage.value("snippets").toObject().contains(UuidText::format(snippet.id)))
        << readFile(dataFile("usage.json")).toStdString();
}

TEST(DesktopProcess, LogindsSleepNoticeWritesTheFilesWhileKeyquillKeepsRunning) {
    QTemporaryDir home;
    FakeLogind logind(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"));
    ASSERT_TRUE(logind.isRegistered());
    KeyquillProcess keyquill(home.path());
    keyquill.start();
    ASSERT_TRUE(waitUntil([&] { return logind.lockHeld(); }))
        << keyquill.process.readAllStandardError().toStdString();
    // An empty library has nothing to write of its own accord.
    const QString usageFile = home.filePath("data/Keyquill/usage.json");
    ASSERT_FALSE(QFile::exists(usageFile));

    QSignalSpy released(&logind, &FakeLogind::lockReleased);
    logind.prepareForSleep(true);
    ASSERT_TRUE(released.wait(KeyquillProcess::processMilliseconds));
    EXPECT_TRUE(QFile::exists(usageFile));
    EXPECT_EQ(keyquill.process.state(), QProcess::Running);

    logind.prepareForSleep(false);
    EXPECT_TRUE(waitUntil([&] { return logind.locksHandedOut() == 2; }));
    keyquill.sendSigterm();
    ASSERT_TRUE(keyquill.finish());
    EXPECT_EQ(keyquill.process.exitCode(), 0);
}

// A crash of the X server, or a logout that closes the display before the session's SIGTERM: edits still
// waiting for their write are on disk, and the program ends with a status of its own rather than crashing.
// The test keeps no X connection of its own here, since it could not close it after the server died.
TEST(DesktopProcess, TheXServerGoingAwayWritesTheLatestEditsAndEndsWithItsOwnStatus) {
    XvfbServer server{keepRunning};
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    KeyquillBesideATray running(home.path(), server.display());
    ASSERT_TRUE(running.tray.isRegistered());
    ASSERT_TRUE(running.menu.has_value()) << running.keyquill.process.readAllStandardError().toStdString();
    for (int count : {1, 2})
        ASSERT_TRUE(createSnippetOverTheTray(*running.menu, count)) << count;
    // Within the library's 0.3 s wait before it writes.
    server.kill();

    ASSERT_TRUE(running.keyquill.finish());
    const QByteArray standardError = running.keyquill.process.readAllStandardError();
    EXPECT_EQ(running.keyquill.process.exitStatus(), QProcess::NormalExit) << standardError.toStdString();
    EXPECT_EQ(running.keyquill.process.exitCode(), DisplayLossExit::exitStatus)
        << standardError.toStdString();
    EXPECT_TRUE(standardError.endsWith(DisplayLossExit::message)) << standardError.toStdString();
    const QJsonArray library =
        QJsonDocument::fromJson(KeyquillDesktopTest::readFile(home.filePath("data/Keyquill/snippets.json")))
            .array();
    EXPECT_EQ(library.size(), 2);
    EXPECT_TRUE(QFile::exists(home.filePath("data/Keyquill/usage.json")));
}

TEST_F(DesktopProcessTest, ImportFromTheTrayThroughTheOpenDialogAndTheStandaloneWindow) {
    writeLibrary({labelled(QStringLiteral("Kept"))});
    markWelcomeSeen();
    const QString importFile = home.filePath("in.json");
    {
        QFile file(importFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SnippetJSON::encodeArray(
            {labelled(QStringLiteral("First")), labelled(QStringLiteral("Second"))}, false));
    }
    KeyquillBesideATray running(home.path(), server.display());
    ASSERT_TRUE(running.tray.isRegistered());
    ASSERT_TRUE(running.menu.has_value()) << running.keyquill.process.readAllStandardError().toStdString();
    ASSERT_TRUE(clickTrayMenuItem(*running.menu, MenuBarView::importTitle));

    ASSERT_TRUE(
        chooseInFileDialog(QStringLiteral("Choose a Keyquill export file to add its snippets"), importFile));
    // No Snippets window is shown, so the preview comes in a window of its own, with the keyboard.
    unsigned long preview = 0;
    ASSERT_TRUE(waitUntil([&] {
        preview = observer.findWindow(QStringLiteral("Import Snippets"));
        return observer.isViewable(preview) && observer.inputFocus() == preview;
    })) << running.keyquill.process.readAllStandardError().toStdString();
    EXPECT_EQ(observer.size(preview), QSize(760, 560));
    ASSERT_TRUE(xdotool({"key", "Return"}));

    // An import is written at once.
    EXPECT_TRUE(waitUntil([&] {
        return labelsIn(readFile(dataFile("snippets.json"))) ==
               QStringList{QStringLiteral("Kept"), QStringLiteral("First"), QStringLiteral("Second")};
    })) << labelsIn(readFile(dataFile("snippets.json"))).join(", ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return !observer.isViewable(preview); }));
    quit(running.keyquill);
}

TEST_F(DesktopProcessTest, ExportFromTheTrayThroughTheSaveDialog) {
    writeLibrary({labelled(QStringLiteral("Kept")), labelled(QStringLiteral("Other"))});
    markWelcomeSeen();
    KeyquillBesideATray running(home.path(), server.display());
    ASSERT_TRUE(running.tray.isRegistered());
    ASSERT_TRUE(running.menu.has_value()) << running.keyquill.process.readAllStandardError().toStdString();
    ASSERT_TRUE(clickTrayMenuItem(*running.menu, MenuBarView::exportTitle));

    const QString destination = home.filePath("out.json");
    ASSERT_TRUE(chooseInFileDialog(
        QStringLiteral("Export all snippets for backup or transfer to another computer"), destination));
    EXPECT_TRUE(waitUntil([&] {
        const QJsonObject written = QJsonDocument::fromJson(readFile(destination)).object();
        return written.value("format").toString() == QStringLiteral("keyquill-snippets") &&
               written.value("version").toInt() == 2 &&
               labelsIn(readFile(destination)) ==
                   QStringList{QStringLiteral("Kept"), QStringLiteral("Other")};
    })) << readFile(destination).toStdString();
    // The feedback line needs the Snippets window, so the export opens it, with the first snippet selected.
    EXPECT_NE(waitForSnippetsWindow(QStringLiteral("Kept")), 0ul);
    quit(running.keyquill);
}
