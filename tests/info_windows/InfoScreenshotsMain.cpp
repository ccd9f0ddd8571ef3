#include "tests/support/PrivateDesktop.h"

// The pictures are taken on a private X server, as a desktop shows the windows.
int main(int argc, char** argv) {
    return PrivateDesktop("info_windows_screenshots")
        .withFolders()
        .withBuses()
        .withXServer()
        .runTests(argc, argv);
}
