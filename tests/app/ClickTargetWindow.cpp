/*
 * Opens its own X connection, covers the default screen with a borderless window and counts the
 * button presses delivered to it. Clicks are injected through XTest, so they go to whichever
 * window lies under the pointer, and presses shows whether that was this one.
 */
#include "tests/app/ClickTargetWindow.h"

#include "tests/support/X11MapAndFocus.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

ClickTargetWindow::ClickTargetWindow(const QByteArray& displayName)
    : m_display(XOpenDisplay(displayName.constData())) {
    // Without a display there is no window, so callers check isOpen before using the other
    // methods.
    if (m_display == nullptr)
        return;
    const int screen = DefaultScreen(m_display);
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0,
                                   unsigned(DisplayWidth(m_display, screen)),
                                   unsigned(DisplayHeight(m_display, screen)), 0, 0, 0x808080);
    XSelectInput(m_display, m_window, ButtonPressMask | StructureNotifyMask);
    mapAndFocus(m_display, m_window);
}

ClickTargetWindow::~ClickTargetWindow() {
    if (m_display != nullptr)
        XCloseDisplay(m_display);
}

void ClickTargetWindow::click(const QPoint& where) {
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), where.x(), where.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, Button1, False, CurrentTime);
    // Waits until the server has processed the motion, the press and the release.
    XSync(m_display, False);
}

// Empties the event queue without blocking and returns the running total since the window opened,
// not the presses since the last call.
int ClickTargetWindow::presses() {
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == ButtonPress)
            ++m_presses;
    }
    return m_presses;
}

bool ClickTargetWindow::hasFocus() const {
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focused, &revert);
    return focused == m_window;
}
