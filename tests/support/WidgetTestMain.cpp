#include "tests/support/PrivateDesktop.h"

// Window tests need widgets, so this program runs a QApplication on the offscreen platform.
int main(int argc, char** argv) {
    return PrivateDesktop().runTests(argc, argv);
}
