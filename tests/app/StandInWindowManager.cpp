/*
 * Plays the focus-handling part of a window manager over its own Xlib connection. The constructor
 * subscribes to the root window's events and ties the connection's socket to the Qt event loop;
 * handleEvents then drains the queue and hands activation messages to activate, which records the
 * request, moves the keyboard focus and publishes the window. If the display can't be opened,
 * m_display stays null and no notifier is made.
 */
#include "tests/app/StandInWindowManager.h"

#include "platform/x11/X11ErrorSilencer.h"

#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

StandInWindowManager::StandInWindowManager(const QByteArray& displayName)
    : m_display(XOpenDisplay(displayName.constData())) {
    if (m_display == nullptr)
        return;
    // A window may go away between a request and our answer to it.
    X11ErrorSilencer::add(m_display);
    m_root = DefaultRootWindow(m_display);
    m_activeWindowAtom = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    // Requests are sent to the root with the substructure masks; watching is enough to receive them.
    XSelectInput(m_display, m_root, SubstructureNotifyMask);
    XSync(m_display, False);
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { handleEvents(); });
}

StandInWindowManager::~StandInWindowManager() {
    if (m_display == nullptr)
        return;
    m_notifier.reset();
    XCloseDisplay(m_display);
    X11ErrorSilencer::remove(m_display);
}

std::optional<unsigned long> StandInWindowManager::focusedWindow() {
    if (m_display == nullptr)
        return std::nullopt;
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(m_display, &focus, &revertTo);
    if (focus == None || focus == PointerRoot)
        return std::nullopt;
    return focus;
}

void StandInWindowManager::handleEvents() {
    // The XSync in activate can pull further events into Xlib's queue, where the socket no longer
    // announces them, so this loops until nothing is pending.
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == ClientMessage && event.xclient.message_type == m_activeWindowAtom)
            activate(event.xclient.window);
    }
}

void StandInWindowManager::activate(unsigned long window) {
    m_activationRequests.push_back(window);
    XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
    // Xlib takes format 32 data as an array of longs, even where a long has 64 bits.
    const unsigned long active = window;
    XChangeProperty(m_display, m_root, m_activeWindowAtom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&active), 1);
    XSync(m_display, False);
}
