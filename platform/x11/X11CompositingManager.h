#pragma once

// Whether a compositing manager runs on the application's X display.
class X11CompositingManager {
public:
    // False without an X display.
    static bool isRunning();
};
