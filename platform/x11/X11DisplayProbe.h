#pragma once

// Whether the X display that $DISPLAY names can be opened, asked before Qt starts: Qt's xcb platform aborts
// the process when it cannot connect.
class X11DisplayProbe {
public:
    static constexpr int missingExitStatus = 69;
    static inline const char* const missingMessage =
        "Keyquill needs an X11 session: no X display could be opened.\n";

    static bool canOpenDisplay();
};
