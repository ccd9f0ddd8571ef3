#pragma once

// Screen readers see a top-level window made from a plain widget as a "filler" (Qt gives such a widget the
// client role). Once installed, Keyquill's own top-level windows (widgets whose class derives from QWidget
// directly: the Quick Picker panel, the scene windows, the launch card) have the window role. Dialogs, menus
// and Qt's other windows (Qt's own classes, such as QMenu) keep the roles Qt gives them.
class AccessibleWindowRole {
public:
    // Installs the accessibility factory once per process; later calls do nothing. Needs a QApplication.
    static void install();
};
