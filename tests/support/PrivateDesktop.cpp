/*
 * Collects wishes through chained setters and turns them into environment variables, helper
 * processes and a Qt application in run(). Each step needs the ones before it: folders, then the
 * bus, the screen platform, the tray host on that bus, and last the application, which reads the
 * environment as it is constructed. The helpers are locals of run(), so they go in reverse order
 * after the application; the X server alone is static and stays.
 */
#include "tests/support/PrivateDesktop.h"

#include "tests/support/PrivateBus.h"
#include "tests/support/PrivateFolders.h"
#include "tests/support/StatusNotifierWatcherProcess.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

PrivateDesktop& PrivateDesktop::withXServer() {
    m_xServer = true;
    return *this;
}

PrivateDesktop& PrivateDesktop::withSessionBus() {
    m_sessionBus = true;
    return *this;
}

PrivateDesktop& PrivateDesktop::withBuses() {
    m_sessionBus = true;
    m_systemBus = true;
    return *this;
}

PrivateDesktop& PrivateDesktop::withFolders() {
    m_folders = true;
    return *this;
}

// The tray host is given the bus address in run(), so asking for one also asks for the session
// bus.
PrivateDesktop& PrivateDesktop::withTrayHost(const char* watcherProgram) {
    m_trayHost = watcherProgram;
    m_sessionBus = true;
    return *this;
}

PrivateDesktop& PrivateDesktop::withOffscreenScreens(const QByteArray& configuration) {
    m_offscreenScreens = configuration;
    return *this;
}

PrivateDesktop& PrivateDesktop::withoutOffscreenNotes() {
    m_quietOffscreen = true;
    return *this;
}

PrivateDesktop& PrivateDesktop::withoutWidgets() {
    m_widgets = false;
    return *this;
}

int PrivateDesktop::fail(const char* what) const {
    std::fprintf(stderr, "%s: %s\n", m_programName, what);
    return 1;
}

int PrivateDesktop::runTests(int argc, char** argv) {
    // GoogleTest takes its own flags out of argc and argv first, so Qt sees only what is left.
    testing::InitGoogleTest(&argc, argv);
    return run(argc, argv, [] { return RUN_ALL_TESTS(); });
}

int PrivateDesktop::run(int argc, char** argv, const std::function<int()>& body) {
    if (m_quietOffscreen) {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // Both conditions must hold for a message to be dropped; other warnings and all other
            // message types still reach stderr.
            if (type != QtWarningMsg || !message.startsWith(QLatin1String("This plugin does not support")))
                std::fprintf(stderr, "%s\n", qPrintable(message));
        });
    }
    // Must come before the first fail(), which prints the name.
    if (!m_programName)
        m_programName = argv[0];
    // Declared before the helpers so that it is removed after them: the bus keeps its socket and
    // configuration here.
    QTemporaryDir home;
    if (!home.isValid())
        return fail("no temporary folder.");
    if (m_folders)
        usePrivateFolders(home.path());
    std::optional<PrivateBus> bus;
    if (m_sessionBus) {
        bus.emplace(home.path());
        if (bus->address().isEmpty())
            return fail("dbus-daemon did not start.");
        // Qt looks for the accessibility bus through the runtime folder.
        if (!m_folders)
            qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address());
        if (m_systemBus)
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus->address());
    }
    QTemporaryFile screens;
    if (m_xServer) {
        // Services built once per process keep their X connections until it exits: the server must outlive
        // them, so it is never destroyed before them.
        static std::unique_ptr<XvfbServer> server;
        server = std::make_unique<XvfbServer>();
        if (server->display().isEmpty())
            return fail("Xvfb did not start.");
        qputenv("DISPLAY", server->display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (!m_offscreenScreens.isEmpty()) {
        if (!screens.open())
            return fail("cannot write the screen layout.");
        screens.write(m_offscreenScreens);
        // Qt opens the layout by file name, so the bytes must have left this object's buffer. The
        // file lives until run() returns.
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // With DISPLAY unset, code that opens the default X display finds none, instead of
        // reaching the user's.
        qunsetenv("DISPLAY");
    }
    std::optional<StatusNotifierWatcherProcess> trayHost;
    if (m_trayHost) {
        // Qt picks its platform theme from these variables, so they are cleared before the
        // application exists.
        for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME"})
            qunsetenv(desktop);
        trayHost.emplace(m_trayHost, bus->address());
        if (!trayHost->isReady())
            return fail("the fake tray did not start.");
    }
    if (!m_widgets) {
        QGuiApplication app(argc, argv);
        return body();
    }
    // The body's result is computed while the application lives; the application is then destroyed
    // before the tray host and the bus.
    QApplication app(argc, argv);
    return body();
}
