#include "tests/support/PrivateDesktop.h"

// Everything that could reach the user's files or desktop is moved aside before Qt starts: the data and
// settings folders live in a temporary folder, and both the session and the system bus are a private daemon
// (on which no logind, notification server or running Keyquill exists unless a test plays one).
int main(int argc, char** argv) {
    return PrivateDesktop("launch_tests").withFolders().withBuses().runTests(argc, argv);
}
