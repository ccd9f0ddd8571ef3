#include "tests/support/PrivateDesktop.h"

// The recorder against the real key grabs: a private Xvfb that Qt's xcb platform, the grabs and xdotool
// share.
int main(int argc, char** argv) {
    return PrivateDesktop("controls_x11_tests").withXServer().withSessionBus().runTests(argc, argv);
}
