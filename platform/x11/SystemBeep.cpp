/*
 * Rings the bell over a short-lived connection of its own, and stays silent when no display opens.
 */
#include "platform/x11/SystemBeep.h"

#include "platform/x11/X11ConnectionGuard.h"

#include <X11/Xlib.h>

void SystemBeep::beep() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    X11ConnectionGuard connection;
    connection.watch(display);
    XBell(display, 0);
    connection.close();
}
