#include <QGuiApplication>
#include <gtest/gtest.h>

// Every test program runs with a Qt application so that models may use Qt's event loop and text services.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
