/*
 * Opens its own X connection, selects key presses on the given window, and gathers them into a
 * growing list whenever asked.
 */
#include "tests/app/KeyPressRecorder.h"

#include "platform/x11/X11ErrorSilencer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

KeyPressRecorder::KeyPressRecorder(const QByteArray& displayName, unsigned long window)
    : m_display(XOpenDisplay(displayName.constData())) {
    if (m_display == nullptr)
        return;
    // The window belongs to someone else and may close first.
    X11ErrorSilencer::add(m_display);
    XSelectInput(m_display, window, KeyPressMask);
    // Waits until the server has processed the selection, so keys sent after construction are not
    // missed.
    XSync(m_display, False);
}

KeyPressRecorder::~KeyPressRecorder() {
    if (m_display == nullptr)
        return;
    // Closing still flushes requests and can deliver errors for a vanished window, so the silencer
    // is removed only afterwards.
    XCloseDisplay(m_display);
    X11ErrorSilencer::remove(m_display);
}

std::vector<KeyPressRecorder::Press> KeyPressRecorder::presses() {
    if (m_display == nullptr)
        return {};
    XSync(m_display, False);
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != KeyPress)
            continue;
        const KeySym keySym = XLookupKeysym(&event.xkey, 0);
        if (!IsModifierKey(keySym))
            m_presses.push_back({keySym, event.xkey.state});
    }
    // Earlier presses stay in the list: two calls with one press before each return one, then two.
    return m_presses;
}
