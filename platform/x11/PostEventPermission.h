#pragma once

// Whether Keyquill may post keystrokes to other applications: an X11 display with the XTEST extension.
class PostEventPermission {
public:
    // Asks nothing of the user; false without a display.
    static bool check();
};
