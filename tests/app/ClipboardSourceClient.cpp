/*
 * Holds CLIPBOARD over an X connection of its own. The constructor claims the selection and
 * creates the wake descriptor before it starts the thread; from then until the destructor has
 * joined it, the connection is used by serve() and the put() it calls. Each SelectionRequest is
 * met with a property on the requestor's window, then a SelectionNotify.
 */
#include "tests/app/ClipboardSourceClient.h"

#include <algorithm>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

ClipboardSourceClient::ClipboardSourceClient(const QByteArray& displayName, const Pasteboard::Item& entries)
    : m_display(XOpenDisplay(displayName.constData())), m_entries(entries) {
    if (m_display == nullptr)
        return;
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    m_targets = XInternAtom(m_display, "TARGETS", False);
    // Kept index for index with m_entries, so put() can go from a matched atom to its data.
    for (const Pasteboard::Entry& entry : m_entries)
        m_entryAtoms.push_back(XInternAtom(m_display, entry.type.toUtf8().constData(), False));
    XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
    m_owner = XGetSelectionOwner(m_display, m_clipboard) == m_window;
    XSync(m_display, False);
    m_wakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { serve(); });
}

ClipboardSourceClient::~ClipboardSourceClient() {
    if (m_display == nullptr)
        return;
    m_stopping = true;
    const uint64_t one = 1;
    // serve() never reads this descriptor, so once written it stays readable and also ends a poll
    // that begins later.
    [[maybe_unused]] const ssize_t written = write(m_wakeDescriptor, &one, sizeof one);
    m_thread.join();
    close(m_wakeDescriptor);
    XCloseDisplay(m_display);
}

void ClipboardSourceClient::serve() {
    // The local copy follows a later loss; m_owner keeps what the constructor saw, so isOwner()
    // reads it without a race.
    bool owning = m_owner;
    while (!m_stopping) {
        pollfd descriptors[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wakeDescriptor, POLLIN, 0}};
        poll(descriptors, 2, -1);
        // Emptied before the next poll: Xlib may take several events off the socket at once, and
        // poll cannot see its queue.
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == SelectionClear && event.xselectionclear.selection == m_clipboard) {
                owning = false;
                continue;
            }
            if (event.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            const Atom property = request.property == None ? request.target : request.property;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            const bool answered = owning && request.selection == m_clipboard &&
                                  put(request.requestor, property, request.target);
            // None is a refusal: an unknown target, or a request after the clipboard was lost,
            // still gets its notice.
            reply.xselection.property = answered ? property : None;
            XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
            XFlush(m_display);
        }
    }
}

bool ClipboardSourceClient::put(unsigned long requestor, unsigned long property, unsigned long target) {
    if (target == m_targets) {
        // Xlib takes items of format 32 as an array of long, even where long has 64 bits. Two
        // entries give three atoms, TARGETS first.
        std::vector<long> offered{long(m_targets)};
        for (const Atom atom : m_entryAtoms)
            offered.push_back(long(atom));
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered.data()), int(offered.size()));
        return true;
    }
    const auto found = std::find(m_entryAtoms.begin(), m_entryAtoms.end(), target);
    if (found == m_entryAtoms.end())
        return false;
    // The test's data stay well below the server's request size, so every target goes in one piece.
    const QByteArray& data = m_entries[found - m_entryAtoms.begin()].data;
    XChangeProperty(m_display, requestor, property, target, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    return true;
}
