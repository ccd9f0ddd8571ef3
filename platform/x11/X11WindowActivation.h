#pragma once

#include "platform/WindowActivation.h"

typedef struct _XDisplay Display;

// The active window as the window manager publishes it (_NET_ACTIVE_WINDOW on the root window), and
// activation requests sent to the window manager the way pagers send them.
// Without a display (another Qt platform) there is no active window and activating does nothing.
class X11WindowActivation : public WindowActivation {
public:
    // Uses `display` without owning it.
    explicit X11WindowActivation(Display* display);

    // Qt's own X connection when Qt runs on xcb; null otherwise, which makes the activation inert.
    static Display* qtDisplay();

    std::optional<quint64> activeWindow() override;
    void activate(quint64 window) override;

private:
    Display* m_display = nullptr;
    unsigned long m_rootWindow = 0;
    unsigned long m_activeWindowAtom = 0;
};
