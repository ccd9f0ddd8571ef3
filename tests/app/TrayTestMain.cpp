#include "tests/app/PrivateBus.h"
#include "tests/app/PrivateFolders.h"
#include "tests/app/StatusNotifierWatcherProcess.h"
#include "tests/platform/XvfbServer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

// Before Qt starts, the tray tests get a desktop of their own: a private X server, a private session bus and
// a tray host on it (Qt decides once per process whether a tray exists), and data folders in a temporary
// folder so the library and settings of the user are never touched.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "tray_end_to_end_tests: no temporary folder.\n");
        return 1;
    }
    usePrivateFolders(home.path());
    for (const char* desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "QT_QPA_PLATFORMTHEME"})
        qunsetenv(desktop);
    PrivateBus bus(home.path());
    if (bus.address().isEmpty()) {
        std::fprintf(stderr, "tray_end_to_end_tests: dbus-daemon did not start.\n");
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    // The shared paste services keep their X connections to the end of the process: the server must
    // outlive them.
    static XvfbServer server;
    if (server.display().isEmpty()) {
        std::fprintf(stderr, "tray_end_to_end_tests: Xvfb did not start.\n");
        return 1;
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    StatusNotifierWatcherProcess tray(KEYQUILL_FAKE_WATCHER, bus.address());
    if (!tray.isReady()) {
        std::fprintf(stderr, "tray_end_to_end_tests: the fake tray did not start.\n");
        return 1;
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
