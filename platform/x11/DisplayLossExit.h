#pragma once

#include <functional>

// When the X server goes away, Qt's xcb platform ends the process with exit(1) from the GUI thread (its event
// dispatcher, or Xlib's I/O error handler on Qt's connection). exit() would then destroy the program's static
// windows against the dead connection and crash, and edits still waiting for their debounced write would be
// lost. While an object of this class lives on the GUI thread, such an exit writes the stores first and ends
// the process at once with `exitStatus`, before any static object is destroyed: the exiting thread's
// thread-local objects are destroyed before every static one.
class DisplayLossExit {
public:
    static constexpr int exitStatus = 74;
    static inline const char* const message = "Keyquill ended because its X11 session closed.\n";

    explicit DisplayLossExit(std::function<void()> writeStores);
    // A normal end of the program passes through.
    ~DisplayLossExit();
    DisplayLossExit(const DisplayLossExit&) = delete;
    DisplayLossExit& operator=(const DisplayLossExit&) = delete;
};
