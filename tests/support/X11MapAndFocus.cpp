/*
 * Discards the window's other structure events until MapNotify arrives, then sets the focus and
 * waits for the server to process it.
 */
#include "tests/support/X11MapAndFocus.h"

#include <X11/Xlib.h>

void mapAndFocus(Display* display, unsigned long window) {
    XMapWindow(display, window);
    XEvent mapped;
    do
        XWindowEvent(display, window, StructureNotifyMask, &mapped);
    while (mapped.type != MapNotify);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}
