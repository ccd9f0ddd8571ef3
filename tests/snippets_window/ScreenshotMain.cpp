#include "tests/support/PrivateDesktop.h"

// The pictures are taken on a private X server, as people see the windows.
int main(int argc, char** argv) {
    return PrivateDesktop("snippets_detail_screenshots")
        .withFolders()
        .withBuses()
        .withXServer()
        .runTests(argc, argv);
}
