#include "tests/support/PrivateDesktop.h"

// Hot keys, the Quick Picker panel and the paste meet on one private Xvfb: the program starts it and runs
// Qt's xcb platform on it, so Keyquill, xdotool and the tests' other X clients share the display. Qt looks
// for the accessibility bus on the session bus, which is a private daemon too.
int main(int argc, char** argv) {
    return PrivateDesktop("hotkey_end_to_end_tests").withXServer().withSessionBus().runTests(argc, argv);
}
