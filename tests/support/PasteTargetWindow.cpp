/*
 * Plays the application that is pasted into, over an X connection of its own. Ctrl+V in its window
 * makes it ask the clipboard's owner for UTF-8 text; the answer arrives later as a separate event,
 * is stored and is handed to `onPasted`. Events are handled from Qt's event loop or when a caller
 * asks for the result.
 */
#include "tests/support/PasteTargetWindow.h"
#include "tests/support/X11MapAndFocus.h"

#include <QSocketNotifier>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

PasteTargetWindow::PasteTargetWindow(const QByteArray& displayName)
    : m_display(XOpenDisplay(displayName.constData())) {
    if (m_display == nullptr)
        return;
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 300, 200, 0, 0, 0);
    m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    m_utf8String = XInternAtom(m_display, "UTF8_STRING", False);
    m_property = XInternAtom(m_display, "KEYQUILL_TEST_PASTE", False);
    // X sends only events selected beforehand, so this comes before the window is mapped.
    XSelectInput(m_display, m_window, KeyPressMask | StructureNotifyMask);
    mapAndFocus(m_display, m_window);
    // Fires on new bytes from the server, not for events Xlib has already queued; `pastedText` and
    // `sync` therefore also empty the queue themselves.
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { handleEvents(); });
}

PasteTargetWindow::~PasteTargetWindow() {
    if (m_display == nullptr)
        return;
    // The notifier watches the connection's socket, so it goes before the socket is closed.
    m_notifier.reset();
    XCloseDisplay(m_display);
}

std::optional<QByteArray> PasteTargetWindow::pastedText() {
    if (m_display != nullptr)
        handleEvents();
    return m_pasted;
}

void PasteTargetWindow::sync() {
    if (m_display == nullptr)
        return;
    // Waits until the server has handled all requests; False keeps the arrived events for
    // `handleEvents`.
    XSync(m_display, False);
    handleEvents();
}

void PasteTargetWindow::handleEvents() {
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        // Index 0 is the key without Shift, so Ctrl+Shift+V counts as a paste too.
        if (event.type == KeyPress && XLookupKeysym(&event.xkey, 0) == XK_v &&
            (event.xkey.state & ControlMask) != 0) {
            ++m_pasteKeystrokes;
            XConvertSelection(m_display, m_clipboard, m_utf8String, m_property, m_window, event.xkey.time);
            XFlush(m_display);
        } else if (event.type == SelectionNotify && event.xselection.requestor == m_window) {
            // No property means the owner gave no text or there is none. An empty value then marks
            // a paste that was answered, unlike no value at all.
            if (event.xselection.property == None)
                m_pasted = QByteArray();
            else
                receive();
            if (onPasted)
                onPasted(*m_pasted);
        }
    }
}

void PasteTargetWindow::receive() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length counts units of four bytes, so up to 4 MiB are read. True removes the property
    // once it is read to the end.
    if (XGetWindowProperty(m_display, m_window, m_property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                           &count, &remaining, &data) == Success &&
        data != nullptr) {
        m_pasted = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
        XFree(data);
    } else {
        m_pasted = QByteArray();
    }
}
