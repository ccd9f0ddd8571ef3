/*
 * Opens the default display and closes it again, keeping no connection.
 */
#include "platform/x11/X11DisplayProbe.h"

#include <X11/Xlib.h>

bool X11DisplayProbe::canOpenDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}
