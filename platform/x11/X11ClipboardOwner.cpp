/*
 * Holds the clipboard on a connection of its own and answers other clients from a serving thread.
 * Callers place the offer in m_offer under m_mutex and wake the thread through an eventfd; the
 * thread copies the offer under the same lock and answers without holding it. A claim has two
 * halves: claim sends it along with a question about the owner, and claimTook collects the reply.
 * The state between the two halves has no lock, so own, claim and claimTook belong on one thread.
 */
#include "platform/x11/X11ClipboardOwner.h"

#include "platform/x11/X11ErrorSilencer.h"

#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>

X11ClipboardOwner::X11ClipboardOwner(const QByteArray& displayName) {
    // The callers and the serving thread share this connection, so Xlib's locking is set up before
    // it is opened.
    XInitThreads();
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (m_display == nullptr)
        return;
    m_connection.watch(m_display);
    X11ErrorSilencer::add(m_display);
    m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    m_answerer.attach(m_display, false);
    XSetWindowAttributes attributes{};
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent,
                             InputOnly, CopyFromParent, 0, &attributes);
    XSync(m_display, False);
    // Non-blocking, because serve reads it after every poll, even when only the X connection woke
    // it.
    m_wakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Started last: the thread uses the window, the answerer and the descriptor at once.
    m_thread = std::thread([this] { serve(); });
}

X11ClipboardOwner::~X11ClipboardOwner() {
    if (m_display == nullptr)
        return;
    // Set before the wake, so the thread finds it when poll returns. The join comes before the
    // descriptor and the connection are closed, since the thread polls both.
    m_stopping = true;
    wake();
    m_thread.join();
    discardClaimCheck();
    close(m_wakeDescriptor);
    m_connection.close();
    X11ErrorSilencer::remove(m_display);
}

bool X11ClipboardOwner::own(const Pasteboard::Item& targets, unsigned long timestamp) {
    claim(targets, timestamp);
    return claimTook();
}

void X11ClipboardOwner::claim(const Pasteboard::Item& targets, unsigned long timestamp) {
    discardClaimCheck();
    m_claimTook = false;
    if (!isOpen())
        return;
    X11SelectionAnswerer::Offer offer = m_answerer.makeOffer(targets, timestamp);
    {
        // Held while the claim is sent: the serving thread checks a clear under the same lock, so its check
        // comes after the claim on this connection and cannot see the owner as it was just before.
        std::lock_guard lock(m_mutex);
        m_offer = std::move(offer);
        XSetSelectionOwner(m_display, m_clipboard, m_window, timestamp);
        xcb_connection_t* connection = XGetXCBConnection(m_display);
        // The server handles one connection's requests in order, so this reply tells how the claim
        // just sent turned out. Only the question is sent here; the wait for the reply is left to
        // claimTook.
        m_claimCheck = xcb_get_selection_owner(connection, static_cast<xcb_atom_t>(m_clipboard));
        xcb_flush(connection);
    }
    wake();
}

bool X11ClipboardOwner::claimTook() {
    // The first call after a claim waits for the reply; later calls return the remembered result,
    // which is false if the connection was closed when claiming.
    if (!m_claimCheck)
        return m_claimTook;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(XGetXCBConnection(m_display), *m_claimCheck, nullptr);
    m_claimCheck.reset();
    m_claimTook = reply != nullptr && reply->owner == m_window && !m_connection.isLost();
    free(reply);
    if (!m_claimTook) {
        // A claim that failed must not leave its offer behind, or contents would report data the
        // clipboard does not hold.
        std::lock_guard lock(m_mutex);
        m_offer.reset();
    }
    return m_claimTook;
}

void X11ClipboardOwner::discardClaimCheck() {
    // Nobody will collect this reply any more, so xcb is told to throw it away when it comes
    // instead of keeping it.
    if (m_claimCheck)
        xcb_discard_reply(XGetXCBConnection(m_display), m_claimCheck->sequence);
    m_claimCheck.reset();
}

void X11ClipboardOwner::release(unsigned long timestamp) {
    std::lock_guard lock(m_mutex);
    // Dropped before the connection is checked, so contents is empty after a release even when the
    // server is gone.
    m_offer.reset();
    if (m_connection.isLost())
        return;
    XSetSelectionOwner(m_display, m_clipboard, None, timestamp);
    // Waits until the server has handled the release. This may pull events into Xlib's queue,
    // hence the wake that follows.
    XSync(m_display, False);
    wake();
}

std::optional<Pasteboard::Item> X11ClipboardOwner::contents() const {
    std::lock_guard lock(m_mutex);
    if (!m_offer)
        return std::nullopt;
    // Between claim and claimTook this is already the new item, though the server has not yet
    // confirmed it.
    return m_offer->contents;
}

void X11ClipboardOwner::wake() {
    const uint64_t one = 1;
    // The eventfd adds up: three wakes before the thread looks are cleared by one read, which is
    // enough because serve then empties the whole queue.
    [[maybe_unused]] const ssize_t written = write(m_wakeDescriptor, &one, sizeof one);
}

void X11ClipboardOwner::serve() {
    // The GUI thread's calls on this connection may pull events into Xlib's queue; it wakes us to look there.
    while (!m_stopping && !m_connection.isLost()) {
        pollfd descriptors[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wakeDescriptor, POLLIN, 0}};
        // The timeout follows the sender's next expiry, so stalled transfers are dropped even when
        // no event arrives.
        poll(descriptors, 2, m_answerer.sender().millisecondsToNextExpiry());
        uint64_t wakeCount = 0;
        [[maybe_unused]] const ssize_t drained = read(m_wakeDescriptor, &wakeCount, sizeof wakeCount);
        while (!m_connection.isLost() && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event);
        }
        if (!m_connection.isLost())
            m_answerer.sender().dropStalled();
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
        m_offer.reset();
        break;
    }
    case PropertyNotify:
        if (event.xproperty.state == PropertyDelete)
            m_answerer.sender().continueTransfer(event.xproperty.window, event.xproperty.atom);
        break;
    default:
        break;
    }
}

void X11ClipboardOwner::answerRequest(const XEvent& event) {
    std::optional<X11SelectionAnswerer::Offer> offer;
    {
        std::lock_guard lock(m_mutex);
        // Copied so that a long answer does not hold up claim or release, and a new claim cannot
        // change the data halfway through. With no offer the answerer is given null.
        offer = m_offer;
    }
    m_answerer.answer(event, offer ? &*offer : nullptr);
}
