#include <QApplication>
#include <QByteArray>
#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>

// The Quick Picker is a widget window: these tests run a QApplication on the offscreen platform with two
// screens side by side, so "the screen under the mouse" means something. Window events are delivered at
// once, so a shown panel is active when show() returns.
int main(int argc, char** argv) {
    // The offscreen platform says so every time a window is raised or sized; nothing to learn from it.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtWarningMsg || !message.startsWith(QLatin1String("This plugin does not support")))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    testing::InitGoogleTest(&argc, argv);
    QTemporaryFile screens;
    if (!screens.open()) {
        std::fprintf(stderr, "quick_picker_tests: cannot write the screen layout.\n");
        return 1;
    }
    screens.write(R"({"synchronousWindowSystemEvents": true, "screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1000, "height": 700, "logicalDpi": 96, "dpr": 1},
        {"name": "right", "x": 1000, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "dpr": 1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
