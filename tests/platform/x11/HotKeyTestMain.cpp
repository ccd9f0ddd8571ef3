#include "tests/support/PrivateDesktop.h"

// Hot keys need a real X server: the program starts its own Xvfb and runs Qt's xcb platform on it, so
// the tests' second X client and the application meet on the same private display.
int main(int argc, char** argv) {
    return PrivateDesktop("hotkey_tests").withXServer().withoutWidgets().runTests(argc, argv);
}
