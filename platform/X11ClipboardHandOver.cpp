/*
 * Gives clipboard contents to the desktop's clipboard manager, which can keep them after this
 * program has gone. handOver() takes the clipboard with an unmapped window, asks the manager to
 * save, and then runs an event loop of its own, because the manager fetches the data by sending
 * ordinary selection requests back to that window before it answers. Each request passes through
 * answerRequest() to putTarget(), directly or by way of answerMultiple(), and is served from the
 * contents, atoms and claim time that handOver() stored beforehand. Everything happens on the
 * calling thread.
 */
#include "platform/X11ClipboardHandOver.h"

#include "platform/X11ErrorSilencer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int serverTimeWaitMilliseconds = 1000;

} // namespace

X11ClipboardHandOver::X11ClipboardHandOver(const QByteArray& displayName) {
    // A null name makes Xlib take the display from the environment. When opening fails, m_display
    // stays null and the destructor has nothing to undo.
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (m_display == nullptr)
        return;
    m_connection.watch(m_display);
    // A requestor may vanish in the middle of a transfer; its errors must not end the program.
    X11ErrorSilencer::add(m_display);
    // The order must match the fields of m_atoms, which are filled by position below; a name added
    // in the middle would shift all that follow.
    char* names[] = {const_cast<char*>("CLIPBOARD"),
                     const_cast<char*>("CLIPBOARD_MANAGER"),
                     const_cast<char*>("SAVE_TARGETS"),
                     const_cast<char*>("TARGETS"),
                     const_cast<char*>("MULTIPLE"),
                     const_cast<char*>("TIMESTAMP"),
                     const_cast<char*>("ATOM_PAIR"),
                     const_cast<char*>("KEYQUILL_TIME"),
                     const_cast<char*>("KEYQUILL_SAVE_TARGETS")};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(m_display, names, std::size(names), False, atoms);
    m_atoms = {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6], atoms[7], atoms[8]};
    m_sender.attach(m_display);
    XSetWindowAttributes attributes{};
    // serverTime() waits for a PropertyNotify on this window, which the server sends only to
    // clients that selected property changes.
    attributes.event_mask = PropertyChangeMask;
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent,
                             InputOnly, CopyFromParent, CWEventMask, &attributes);
    XSync(m_display, False);
}

X11ClipboardHandOver::~X11ClipboardHandOver() {
    if (m_display == nullptr)
        return;
    // Closed while the display is still registered with the silencer, so an error that comes in
    // during closing is covered too.
    m_connection.close();
    X11ErrorSilencer::remove(m_display);
}

bool X11ClipboardHandOver::hasClipboardManager() const {
    return isOpen() && XGetSelectionOwner(m_display, m_atoms.clipboardManager) != None;
}

// True only when the manager reports that it saved. Empty contents, no manager, a lost claim, a
// refusal, the timeout and a broken connection all give false.
bool X11ClipboardHandOver::handOver(const Pasteboard::Item& contents, double timeoutSeconds) {
    if (contents.isEmpty() || !hasClipboardManager())
        return false;
    const Atoms& atoms = m_atoms;
    // The clamp also keeps a small negative value from turning into -1, which QDeadlineTimer takes
    // as "never expires". A timeout of 0.25 becomes 250 ms.
    const QDeadlineTimer deadline(std::llround(std::max(0.0, timeoutSeconds) * 1000.0));
    std::vector<QByteArray> names;
    std::vector<char*> namePointers;
    for (const Pasteboard::Entry& entry : contents)
        names.push_back(entry.type.toUtf8());
    for (QByteArray& name : names)
        namePointers.push_back(name.data());
    // The atom at an index names the type of the entry at the same index; putTarget() relies on
    // that to find the data. Both lists are in place before the claim, since requests may follow
    // it at once.
    m_contents = contents;
    m_contentAtoms.assign(names.size(), None);
    XInternAtoms(m_display, namePointers.data(), static_cast<int>(names.size()), False,
                 m_contentAtoms.data());

    m_ownedSince = serverTime();
    XSetSelectionOwner(m_display, atoms.clipboard, m_window, m_ownedSince);
    // XSetSelectionOwner reports no failure, and the server ignores a claim with an outdated time,
    // so the owner has to be asked for.
    if (XGetSelectionOwner(m_display, atoms.clipboard) != m_window)
        return false;
    // The manager saves the targets listed in the property named by the request.
    std::vector<long> saved(m_contentAtoms.begin(), m_contentAtoms.end());
    // Xlib takes format 32 items as an array of long whatever the size of long, hence the vector's
    // type: two atoms fill 16 bytes here on a 64-bit system but 8 on the wire. The list must be
    // written before the request that names it.
    XChangeProperty(m_display, m_window, atoms.saveProperty, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(saved.data()), static_cast<int>(saved.size()));
    XConvertSelection(m_display, atoms.clipboardManager, atoms.saveTargets, atoms.saveProperty, m_window,
                      m_ownedSince);
    XFlush(m_display);

    XEvent event;
    // The manager's requests for data arrive before its final answer, so both are handled in one
    // loop.
    while (waitForEvent(event, deadline)) {
        switch (event.type) {
        case SelectionRequest:
            answerRequest(event);
            break;
        // A requestor deletes the property once it has read a chunk, which is the signal to send
        // the next one.
        case PropertyNotify:
            if (event.xproperty.state == PropertyDelete)
                m_sender.continueTransfer(event.xproperty.window, event.xproperty.atom);
            break;
        case SelectionNotify:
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
    while (waitForEvent(event, deadline)) {
        // The window is the same for the list of saved targets, so the atom is compared as well.
        // Other events read here are dropped, which is why handOver() asks for the time before it
        // claims the clipboard.
        if (event.type == PropertyNotify && event.xproperty.window == m_window &&
            event.xproperty.atom == timeProperty)
            return event.xproperty.time;
    }
    // No stamp came in time or the connection broke; with CurrentTime the server puts in its own
    // time.
    return CurrentTime;
}

// Looks in Xlib's queue before it sleeps, because events already read from the socket would not
// wake poll(). The deadline is tested after the queue, so an event that is already there is
// delivered even when time is up.
bool X11ClipboardHandOver::waitForEvent(XEvent& event, QDeadlineTimer deadline) {
    for (;;) {
        if (m_connection.isLost())
            return false;
        if (XPending(m_display) > 0) {
            XNextEvent(m_display, &event);
            return true;
        }
        if (deadline.hasExpired())
            return false;
        const qint64 remaining = deadline.remainingTime();
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        // The result is not needed: after data, a timeout or a signal, the next round checks
        // everything again.
        poll(&connection, 1, static_cast<int>(std::min<qint64>(remaining, INT_MAX)));
    }
}

void X11ClipboardHandOver::answerRequest(const XEvent& event) {
    const Atoms& atoms = m_atoms;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    // Requestors from before ICCCM name no property: the target doubles as the property.
    const Atom property = request.property == None ? request.target : request.property;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = m_display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // Starts as a refusal, which stands unless a branch below succeeds. A refused requestor gets
    // its answer too and need not wait for its own timeout.
    reply.xselection.property = None;
    if (request.selection == atoms.clipboard) {
        if (request.target == atoms.multiple) {
            // The property holds the list of conversions, so the fallback to the target's name
            // cannot serve here.
            if (request.property != None) {
                answerMultiple(request.requestor, request.property);
                reply.xselection.property = request.property;
            }
        } else if (putTarget(request.requestor, property, request.target)) {
            reply.xselection.property = property;
        }
    }
    // Sent after the property was written, as the requestor reads it on receiving this event.
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
}

// Converts each pair and writes the list back, which is how the requestor learns the result of
// each. With one known and one unknown target, (known, A), (unknown, B) becomes (known, A),
// (unknown, None).
void X11ClipboardHandOver::answerMultiple(unsigned long requestor, unsigned long property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    if (XGetWindowProperty(m_display, requestor, property, 0, LONG_MAX / 4, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &value) != Success ||
        value == nullptr)
        return;
    // Pairs of (target, property); a pair that cannot be converted gets None as its property.
    std::vector<long> pairs;
    // An unpaired last item is left out: a count of 5 gives 4 items. Any other format gives an
    // empty list.
    if (format == 32)
        pairs.assign(reinterpret_cast<long*>(value), reinterpret_cast<long*>(value) + count - count % 2);
    XFree(value);
    for (std::size_t index = 0; index < pairs.size(); index += 2) {
        const Atom target = static_cast<Atom>(pairs[index]);
        const Atom targetProperty = static_cast<Atom>(pairs[index + 1]);
        if (targetProperty == None || target == m_atoms.multiple ||
            !putTarget(requestor, targetProperty, target))
            pairs[index + 1] = None;
    }
    XChangeProperty(m_display, requestor, property, m_atoms.atomPair, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
}

// Writes one conversion to the requestor's property and tells whether the target was known.
// TARGETS and TIMESTAMP are built here; other targets are looked up among the stored contents.
bool X11ClipboardHandOver::putTarget(unsigned long requestor, unsigned long property, unsigned long target) {
    const Atoms& atoms = m_atoms;
    if (target == atoms.targets) {
        // Two stored types make a list of five atoms. MULTIPLE is offered because answerRequest()
        // handles it before it gets here.
        std::vector<long> offered{static_cast<long>(atoms.targets), static_cast<long>(atoms.timestamp),
                                  static_cast<long>(atoms.multiple)};
        offered.insert(offered.end(), m_contentAtoms.begin(), m_contentAtoms.end());
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()),
                        static_cast<int>(offered.size()));
        return true;
    }
    if (target == atoms.timestamp) {
        const long stamp = static_cast<long>(m_ownedSince);
        XChangeProperty(m_display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&stamp), 1);
        return true;
    }
    // If a type occurs twice, its first entry is served.
    const auto found = std::find(m_contentAtoms.begin(), m_contentAtoms.end(), target);
    if (found == m_contentAtoms.end())
        return false;
    m_sender.send(requestor, property, target, m_contents[found - m_contentAtoms.begin()].data);
    return true;
}
