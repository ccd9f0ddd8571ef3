#include "tests/platform/XvfbServer.h"

#include <QGuiApplication>
#include <cstdio>
#include <gtest/gtest.h>

// Hot keys need a real X server: the program starts its own Xvfb and runs Qt's xcb platform on it, so
// the tests' second X client and the application meet on the same private display.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    XvfbServer server;
    if (server.display().isEmpty()) {
        std::fprintf(stderr, "hotkey_tests: Xvfb did not start.\n");
        return 1;
    }
    qputenv("DISPLAY", server.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
