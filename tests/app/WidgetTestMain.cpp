#include <QApplication>
#include <gtest/gtest.h>

// Window tests need widgets, so this program runs a QApplication (offscreen under ctest).
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
