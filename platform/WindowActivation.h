#pragma once

#include <QtGlobal>
#include <optional>

// The desktop's active window. A panel that takes the keyboard for a moment remembers the window that had it
// and gives it back when it goes away, so a paste lands where the user was typing.
class WindowActivation {
public:
    virtual ~WindowActivation() = default;

    // The window that has the keyboard now; none when the desktop does not say.
    virtual std::optional<quint64> activeWindow() = 0;
    // Asks the desktop to make `window` the active window again.
    virtual void activate(quint64 window) = 0;
};
