/*
 * Reads the active window from a root window property and asks for another one with a client
 * message to the root window, over a connection that is borrowed and never closed here. The
 * constructor looks up the root window and the atom once for both methods. activate() only sends a
 * request, so a call to activeWindow() right after it may still give the previous window.
 */
#include "platform/x11/X11WindowActivation.h"

#include <QGuiApplication>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Source indication of a request made on the user's behalf, which window managers do not refuse as focus
// stealing.
constexpr long userActionSource = 2;

// The application pointer is tested first because the native interface is reached through it.
bool qtRunsOnX11() {
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr && x11->display() != nullptr;
}

} // namespace

X11WindowActivation::X11WindowActivation(Display* display) : m_display(display) {
    if (m_display == nullptr)
        return;
    m_rootWindow = DefaultRootWindow(m_display);
    m_activeWindowAtom = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
}

Display* X11WindowActivation::qtDisplay() {
    return qtRunsOnX11() ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display() : nullptr;
}

std::optional<quint64> X11WindowActivation::activeWindow() {
    if (m_display == nullptr)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(m_display, m_rootWindow, m_activeWindowAtom, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &remaining, &data);
    std::optional<quint64> window;
    // A missing property also returns Success, but with type None and a count of 0, so the status
    // alone does not prove that `data` holds a window.
    if (status == Success && type == XA_WINDOW && format == 32 && count == 1) {
        // Xlib hands 32-bit items over as longs.
        const unsigned long value = *reinterpret_cast<unsigned long*>(data);
        // A stored value of None means that no window is active, and is reported like a missing
        // property.
        if (value != None)
            window = value;
    }
    if (data != nullptr)
        XFree(data);
    return window;
}

void X11WindowActivation::activate(quint64 window) {
    if (m_display == nullptr)
        return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = m_activeWindowAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = userActionSource;
    event.xclient.data.l[1] = CurrentTime;
    event.xclient.data.l[2] = None;
    // With these masks the event goes to the clients that selected them on the root window, the
    // window manager among them.
    XSendEvent(m_display, m_rootWindow, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(m_display);
}
