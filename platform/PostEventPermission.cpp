/*
 * Tells whether the X server named by DISPLAY offers the XTEST extension, asking over a short
 * connection of its own; without a reachable display the answer is no.
 */
#include "platform/PostEventPermission.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cstdlib>

bool PostEventPermission::check() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const bool present = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
    XCloseDisplay(display);
    return present;
}
