/*
 * Holds the clipboard for this program and serves it to other clients from a thread of its own, so
 * a paste elsewhere does not wait for the thread that called own(). That call stores the contents
 * and claims the selection; serve() then reads events, and handle() either answers requests
 * through putTarget() or drops the contents once another client owns the clipboard. Both sides use
 * one X connection, and m_mutex guards the ownership flag, contents, atoms and claim time. An
 * eventfd lets callers rouse the serving thread when Xlib's queue may have grown or it is time to
 * stop.
 */
#include "platform/X11ClipboardOwner.h"

#include "platform/X11ErrorSilencer.h"

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

X11ClipboardOwner::X11ClipboardOwner(const QByteArray& displayName) {
    // Must come before XOpenDisplay: Xlib gives a display its lock when it is opened, and two
    // threads use this one.
    XInitThreads();
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (m_display == nullptr)
        return;
    m_connection.watch(m_display);
    X11ErrorSilencer::add(m_display);
    char* names[] = {const_cast<char*>("CLIPBOARD"), const_cast<char*>("TARGETS"),
                     const_cast<char*>("TIMESTAMP")};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(m_display, names, std::size(names), False, atoms);
    m_clipboard = atoms[0];
    m_targetsAtom = atoms[1];
    m_timestampAtom = atoms[2];
    m_sender.attach(m_display);
    XSetWindowAttributes attributes{};
    // No event mask is needed, since the server sends SelectionRequest and SelectionClear to the
    // owner without one.
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent,
                             InputOnly, CopyFromParent, 0, &attributes);
    XSync(m_display, False);
    // Non-blocking because serve() reads it on every round, also when only the X socket or a
    // timeout ended the wait.
    m_wakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last, as the thread uses the connection, the atoms, the window and the descriptor
    // from its first round.
    m_thread = std::thread([this] { serve(); });
}

X11ClipboardOwner::~X11ClipboardOwner() {
    if (m_display == nullptr)
        return;
    // The flag is set before the wake so that the roused thread sees it. The join comes before the
    // descriptor and the connection are closed, because the thread uses both until it ends.
    m_stopping = true;
    wake();
    m_thread.join();
    close(m_wakeDescriptor);
    m_connection.close();
    X11ErrorSilencer::remove(m_display);
}

// Replaces earlier contents and returns whether the clipboard is ours. The atoms are fetched
// before the lock is taken, so that round trip does not hold up the serving thread.
bool X11ClipboardOwner::own(const Pasteboard::Item& targets, unsigned long timestamp) {
    if (!isOpen())
        return false;
    std::vector<QByteArray> names;
    std::vector<char*> namePointers;
    for (const Pasteboard::Entry& entry : targets)
        names.push_back(entry.type.toUtf8());
    for (QByteArray& name : names)
        namePointers.push_back(name.data());
    std::vector<Atom> atoms(names.size(), None);
    if (!atoms.empty())
        XInternAtoms(m_display, namePointers.data(), static_cast<int>(atoms.size()), False, atoms.data());
    // Held through the claim: the serving thread checks a clear under the same lock, so a clear of an
    // earlier owner change cannot be checked against the owner as it was just before this claim.
    std::lock_guard lock(m_mutex);
    m_owned = true;
    m_ownedSince = timestamp;
    m_contents = targets;
    m_contentAtoms = atoms;
    XSetSelectionOwner(m_display, m_clipboard, m_window, timestamp);
    // A claim older than the last owner change is ignored by the server without an error: if
    // another client took the clipboard at 5000, a claim stamped 4000 leaves it the owner.
    const bool owning = XGetSelectionOwner(m_display, m_clipboard) == m_window && !m_connection.isLost();
    // A failed claim also forgets what an earlier one stored, so contents() gives nothing from
    // here on.
    if (!owning) {
        m_owned = false;
        m_contents.clear();
        m_contentAtoms.clear();
    }
    wake();
    return owning;
}

void X11ClipboardOwner::release(unsigned long timestamp) {
    std::lock_guard lock(m_mutex);
    m_owned = false;
    m_contents.clear();
    m_contentAtoms.clear();
    if (m_connection.isLost())
        return;
    // The server ignores this when the clipboard changed owner after the timestamp, which leaves a
    // newer owner in place.
    XSetSelectionOwner(m_display, m_clipboard, None, timestamp);
    XSync(m_display, False);
    wake();
}

// No value means that the clipboard is not ours; an empty item means that we own it with nothing
// in it. The caller gets a copy made under the lock.
std::optional<Pasteboard::Item> X11ClipboardOwner::contents() const {
    std::lock_guard lock(m_mutex);
    if (!m_owned)
        return std::nullopt;
    return m_contents;
}

void X11ClipboardOwner::wake() {
    const uint64_t one = 1;
    // Wakes add up in the counter until they are read. A write can fail on a full counter, but
    // then the descriptor is readable already and the thread wakes anyway.
    [[maybe_unused]] const ssize_t written = write(m_wakeDescriptor, &one, sizeof one);
}

void X11ClipboardOwner::serve() {
    // The GUI thread's calls on this connection may pull events into Xlib's queue; it wakes us to look there.
    while (!m_stopping && !m_connection.isLost()) {
        pollfd descriptors[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wakeDescriptor, POLLIN, 0}};
        // The timeout brings the thread back for transfers that expire without any event arriving.
        poll(descriptors, 2, m_sender.millisecondsToNextExpiry());
        uint64_t wakeCount = 0;
        // One read resets the counter, however many wakes it holds. It must come before the queue
        // is emptied: a wake during that work then stays pending and ends the next poll() at once.
        [[maybe_unused]] const ssize_t drained = read(m_wakeDescriptor, &wakeCount, sizeof wakeCount);
        while (!m_connection.isLost() && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event);
        }
        // Comes after the queue, so a transfer whose requestor has just answered is continued
        // before stalled ones are looked for.
        if (!m_connection.isLost())
            m_sender.dropStalled();
    }
}

void X11ClipboardOwner::handle(const XEvent& event) {
    switch (event.type) {
    case SelectionRequest:
        answerRequest(event);
        break;
    case SelectionClear: {
        if (event.xselectionclear.selection != m_clipboard)
            break;
        // A clear (of our own release, or of another client's copy) may arrive after we claimed the clipboard
        // again; only the current owner tells, asked while no claim is under way.
        std::lock_guard lock(m_mutex);
        if (XGetSelectionOwner(m_display, m_clipboard) == m_window)
            break;
        m_owned = false;
        m_contents.clear();
        m_contentAtoms.clear();
        break;
    }
    case PropertyNotify:
        // Once the thread runs, m_sender is used on it alone, here and in serve() and putTarget(),
        // and so needs no lock.
        if (event.xproperty.state == PropertyDelete)
            m_sender.continueTransfer(event.xproperty.window, event.xproperty.atom);
        break;
    default:
        break;
    }
}

void X11ClipboardOwner::answerRequest(const XEvent& event) {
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
    reply.xselection.property = None;
    // MULTIPLE has no branch of its own and is not offered, so unless a stored type bears that
    // name its requestor gets the refusal.
    if (request.selection == m_clipboard && putTarget(request.requestor, property, request.target))
        reply.xselection.property = property;
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
}

// Takes a copy of the state under the lock and talks to the server without it. Contents, atoms and
// time thus belong to the same claim, and own() is not blocked while data is sent.
bool X11ClipboardOwner::putTarget(unsigned long requestor, unsigned long property, unsigned long target) {
    Pasteboard::Item contents;
    std::vector<Atom> atoms;
    unsigned long ownedSince = 0;
    {
        std::lock_guard lock(m_mutex);
        // A request that was still queued when the clipboard was released is refused.
        if (!m_owned)
            return false;
        contents = m_contents;
        atoms = m_contentAtoms;
        ownedSince = m_ownedSince;
    }
    if (target == m_targetsAtom) {
        std::vector<long> offered{static_cast<long>(m_targetsAtom), static_cast<long>(m_timestampAtom)};
        for (Atom atom : atoms)
            offered.push_back(static_cast<long>(atom));
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()),
                        static_cast<int>(offered.size()));
        return true;
    }
    if (target == m_timestampAtom) {
        const long stamp = static_cast<long>(ownedSince);
        XChangeProperty(m_display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&stamp), 1);
        return true;
    }
    // Atoms and contents run in parallel, so the position found here is also that of the data.
    const auto found = std::find(atoms.begin(), atoms.end(), target);
    if (found == atoms.end())
        return false;
    m_sender.send(requestor, property, target, contents[found - atoms.begin()].data);
    return true;
}
