#pragma once

// The beep for a refused or failed paste: the X server's bell.
class SystemBeep {
public:
    static void beep();
};
