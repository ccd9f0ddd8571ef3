#include "tests/support/PrivateDesktop.h"

// The Quick Picker is a widget window: these tests run a QApplication on the offscreen platform with two
// screens side by side, so "the screen under the mouse" means something. Window events are delivered at
// once, so a shown panel is active when show() returns.
int main(int argc, char** argv) {
    return PrivateDesktop("quick_picker_tests")
        .withOffscreenScreens(R"({"synchronousWindowSystemEvents": true, "screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1000, "height": 700, "logicalDpi": 96, "dpr": 1},
        {"name": "right", "x": 1000, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "dpr": 1}]})")
        .withoutOffscreenNotes()
        .runTests(argc, argv);
}
