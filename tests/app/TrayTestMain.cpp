#include "tests/support/PrivateDesktop.h"

// Before Qt starts, the tray tests get a desktop of their own: a private X server, a private session bus and
// a tray host on it (Qt decides once per process whether a tray exists), and data folders in a temporary
// folder so the library and settings of the user are never touched.
int main(int argc, char** argv) {
    return PrivateDesktop("tray_end_to_end_tests")
        .withFolders()
        .withBuses()
        .withXServer()
        .withTrayHost(KEYQUILL_FAKE_WATCHER)
        .runTests(argc, argv);
}
