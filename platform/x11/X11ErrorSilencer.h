#pragma once

typedef struct _XDisplay Display;

// Xlib's default error handler ends the process. Our private connections expect errors now and then (a
// requestor window that vanished mid-transfer, a focus window destroyed while we look at it), so their errors
// are dropped; errors on every other connection still reach the handler that was there before.
class X11ErrorSilencer {
public:
    static void add(Display* display);
    static void remove(Display* display);
};
