/*
 * Claims the clipboard, asks the clipboard manager to save it and serves the manager's reads until
 * it replies, the time runs out or the server goes away. Both handOver and serverTime take their
 * events through waitForEvent on the calling thread, and nothing here locks, so an object belongs
 * to one thread at a time. If the display does not open, the object stays inert and handOver
 * returns false.
 */
#include "platform/x11/X11ClipboardHandOver.h"

#include "platform/x11/X11ErrorSilencer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <poll.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int serverTimeWaitMilliseconds = 1000;

} // namespace

X11ClipboardHandOver::X11ClipboardHandOver(const QByteArray& displayName) {
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (m_display == nullptr)
        return;
    m_connection.watch(m_display);
    // A requestor may vanish in the middle of a transfer; its errors must not end the program.
    X11ErrorSilencer::add(m_display);
    char* names[] = {const_cast<char*>("CLIPBOARD"), const_cast<char*>("CLIPBOARD_MANAGER"),
                     const_cast<char*>("SAVE_TARGETS"), const_cast<char*>("KEYQUILL_TIME"),
                     const_cast<char*>("KEYQUILL_SAVE_TARGETS")};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(m_display, names, std::size(names), False, atoms);
    // The atoms come back in the order of the names above, which must match the order of the
    // fields in Atoms.
    m_atoms = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4]};
    // Clipboard managers read everything they save in one MULTIPLE request.
    m_answerer.attach(m_display, true);
    XSetWindowAttributes attributes{};
    // Without this mask serverTime would never hear of the change to its own property.
    attributes.event_mask = PropertyChangeMask;
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent,
                             InputOnly, CopyFromParent, CWEventMask, &attributes);
    XSync(m_display, False);
}

X11ClipboardHandOver::~X11ClipboardHandOver() {
    if (m_display == nullptr)
        return;
    // Closed first, so the silencer still covers this display while the connection shuts down.
    m_connection.close();
    X11ErrorSilencer::remove(m_display);
}

bool X11ClipboardHandOver::hasClipboardManager() const {
    return isOpen() && XGetSelectionOwner(m_display, m_atoms.clipboardManager) != None;
}

bool X11ClipboardHandOver::handOver(const Pasteboard::Item& contents, double timeoutSeconds) {
    if (contents.isEmpty() || !hasClipboardManager())
        return false;
    const Atoms& atoms = m_atoms;
    // Starts before the server's time is asked, so that wait counts against the timeout too.
    const QDeadlineTimer deadline(std::llround(std::max(0.0, timeoutSeconds) * 1000.0));
    const X11SelectionAnswerer::Offer offer = m_answerer.makeOffer(contents, serverTime());
    XSetSelectionOwner(m_display, atoms.clipboard, m_window, offer.ownedSince);
    // The server ignores a claim with an outdated time without reporting an error, so the owner is
    // asked back.
    if (XGetSelectionOwner(m_display, atoms.clipboard) != m_window)
        return false;
    // The manager saves the targets listed in the property named by the request.
    std::vector<long> saved(offer.atoms.begin(), offer.atoms.end());
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, hence the vector
    // of long. The property must be in place before the request below names it.
    XChangeProperty(m_display, m_window, atoms.saveProperty, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(saved.data()), static_cast<int>(saved.size()));
    XConvertSelection(m_display, atoms.clipboardManager, atoms.saveTargets, atoms.saveProperty, m_window,
                      offer.ownedSince);
    XFlush(m_display);

    XEvent event;
    while (waitForEvent(event, deadline)) {
        switch (event.type) {
        case SelectionRequest:
            // The manager fetches the contents by ordinary selection requests before it replies,
            // so they have to be answered inside this wait.
            m_answerer.answer(event, &offer);
            break;
        case PropertyNotify:
            // Deleting the property is how a requestor asks for the next part of an INCR transfer.
            if (event.xproperty.state == PropertyDelete)
                m_answerer.sender().continueTransfer(event.xproperty.window, event.xproperty.atom);
            break;
        case SelectionNotify:
            // The manager's reply: a property of None means it refused, any other that it saved
            // the contents.
            if (event.xselection.requestor == m_window &&
                event.xselection.selection == atoms.clipboardManager)
                return event.xselection.property != None;
            break;
        default:
            break;
        }
    }
    return false;
}

unsigned long X11ClipboardHandOver::serverTime() {
    // Appending nothing to a property still reports a change, stamped with the server's time.
    const Atom timeProperty = m_atoms.timeProperty;
    XChangeProperty(m_display, m_window, timeProperty, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XFlush(m_display);
    const QDeadlineTimer deadline(serverTimeWaitMilliseconds);
    XEvent event;
    // Other events read here are dropped, so the time is asked before the clipboard is claimed and
    // requests for the new offer can arrive.
    while (waitForEvent(event, deadline)) {
        if (event.type == PropertyNotify && event.xproperty.window == m_window &&
            event.xproperty.atom == timeProperty)
            return event.xproperty.time;
    }
    // After a second without a report, the claim goes out with CurrentTime and the server puts in
    // its own time.
    return CurrentTime;
}

bool X11ClipboardHandOver::waitForEvent(XEvent& event, QDeadlineTimer deadline) {
    for (;;) {
        if (m_connection.isLost())
            return false;
        // Events may already sit in Xlib's queue, where poll on the socket cannot see them, so the
        // queue is looked at first. Coming before the deadline check, this also delivers waiting
        // events when the timeout is zero.
        if (XPending(m_display) > 0) {
            XNextEvent(m_display, &event);
            return true;
        }
        if (deadline.hasExpired())
            return false;
        const qint64 remaining = deadline.remainingTime();
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        // The result does not matter: data, a signal or a timeout all lead back to the checks at
        // the top.
        poll(&connection, 1, static_cast<int>(std::min<qint64>(remaining, INT_MAX)));
    }
}
