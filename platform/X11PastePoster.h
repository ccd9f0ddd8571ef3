#pragma once

#include "platform/X11ConnectionGuard.h"

#include <QByteArray>
#include <QStringList>
#include <xcb/xcb.h>

typedef struct _XDisplay Display;

// Types the paste keystroke into the focused window through XTest: Ctrl+V, or Ctrl+Shift+V in terminals.
// Keys still held (the hot key's modifiers and letter) are released first so the target sees only the chord.
class X11PastePoster {
public:
    // An empty name means $DISPLAY.
    explicit X11PastePoster(const QByteArray& displayName = {});
    ~X11PastePoster();
    X11PastePoster(const X11PastePoster&) = delete;
    X11PastePoster& operator=(const X11PastePoster&) = delete;

    // False when there is no display, it lacks XTEST or it went away.
    bool post();

private:
    bool focusIsTerminal(unsigned long focus, unsigned long activeWindow);
    xcb_get_property_cookie_t requestClass(unsigned long window);
    // Empty when the window has no class, and when it is gone.
    QStringList classNames(xcb_get_property_cookie_t cookie);

    Display* m_display = nullptr;
    // The same connection, for queries whose replies are awaited together.
    xcb_connection_t* m_xcb = nullptr;
    unsigned long m_activeWindow = 0;
    X11ConnectionGuard m_connection;
    bool m_hasTest = false;
};
