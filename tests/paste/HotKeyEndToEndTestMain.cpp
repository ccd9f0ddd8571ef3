#include "tests/app/PrivateBus.h"
#include "tests/platform/XvfbServer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

// Hot keys, the Quick Picker panel and the paste meet on one private Xvfb: the program starts it and runs
// Qt's xcb platform on it, so Keyquill, xdotool and the tests' other X clients share the display. Qt looks
// for the accessibility bus on the session bus, which is a private daemon too.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "hotkey_end_to_end_tests: no temporary folder.\n");
        return 1;
    }
    XvfbServer server;
    PrivateBus bus(folder.path());
    if (server.display().isEmpty() || bus.address().isEmpty()) {
        std::fprintf(stderr, "hotkey_end_to_end_tests: Xvfb or dbus-daemon did not start.\n");
        return 1;
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
