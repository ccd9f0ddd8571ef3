#include "tests/app/PrivateBus.h"
#include "tests/app/PrivateFolders.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

// Everything that could reach the user's files or desktop is moved aside before Qt starts: the data and
// settings folders live in a temporary folder, and both the session and the system bus are a private daemon
// (on which no logind, notification server or running Keyquill exists unless a test plays one).
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "launch_tests: no temporary folder.\n");
        return 1;
    }
    usePrivateFolders(home.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DISPLAY");
    PrivateBus bus(home.path());
    if (bus.address().isEmpty()) {
        std::fprintf(stderr, "launch_tests: dbus-daemon did not start.\n");
        return 1;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
