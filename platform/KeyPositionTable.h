#pragma once

#include <optional>

// Where each supported key sits on the keyboard: a stored (Carbon) virtual key code and the X11 keycode of
// the same physical key. X11 keycodes are evdev codes plus 8, so a shortcut keeps its key whatever the
// layout. The grabber and the shortcut recorders both go through this table.
class KeyPositionTable {
public:
    static std::optional<int> x11KeyCode(int carbonKeyCode);
    static std::optional<int> carbonKeyCode(int x11KeyCode);
};
