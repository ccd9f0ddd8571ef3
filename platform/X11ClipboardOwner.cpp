#include "platform/X11ClipboardOwner.h"

#include "platform/X11ErrorSilencer.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <climits>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr qsizetype largestChunk = 256 * 1024;
// A requestor that stops taking chunks for this long has gone away.
constexpr int stalledTransferMilliseconds = 5000;

} // namespace

struct X11ClipboardOwner::Transfer {
    Window requestor = None;
    Atom property = None;
    Atom type = None;
    QByteArray data;
    qsizetype offset = 0;
    QDeadlineTimer expiry;
};

X11ClipboardOwner::X11ClipboardOwner(const QByteArray& displayName) {
    XInitThreads();
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (m_display == nullptr)
        return;
    m_connection.watch(m_display);
    X11ErrorSilencer::add(m_display);
    char* names[] = {const_cast<char*>("CLIPBOARD"), const_cast<char*>("TARGETS"),
                     const_cast<char*>("TIMESTAMP"), const_cast<char*>("INCR")};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(m_display, names, std::size(names), False, atoms);
    m_clipboard = atoms[0];
    m_targetsAtom = atoms[1];
    m_timestampAtom = atoms[2];
    m_incrAtom = atoms[3];
    long maximumRequest = XExtendedMaxRequestSize(m_display);
    if (maximumRequest == 0)
        maximumRequest = XMaxRequestSize(m_display);
    m_chunkSize = std::min<qsizetype>(largestChunk, maximumRequest * 4 - 1024);
    XSetWindowAttributes attributes{};
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent,
                             InputOnly, CopyFromParent, 0, &attributes);
    XSync(m_display, False);
    m_wakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { serve(); });
}

X11ClipboardOwner::~X11ClipboardOwner() {
    if (m_display == nullptr)
        return;
    m_stopping = true;
    wake();
    m_thread.join();
    close(m_wakeDescriptor);
    m_connection.close();
    X11ErrorSilencer::remove(m_display);
}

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
    const bool owning = XGetSelectionOwner(m_display, m_clipboard) == m_window && !m_connection.isLost();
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
    XSetSelectionOwner(m_display, m_clipboard, None, timestamp);
    XSync(m_display, False);
    wake();
}

std::optional<Pasteboard::Item> X11ClipboardOwner::contents() const {
    std::lock_guard lock(m_mutex);
    if (!m_owned)
        return std::nullopt;
    return m_contents;
}

void X11ClipboardOwner::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeDescriptor, &one, sizeof one);
}

void X11ClipboardOwner::serve() {
    // The GUI thread's calls on this connection may pull events into Xlib's queue; it wakes us to look there.
    while (!m_stopping && !m_connection.isLost()) {
        pollfd descriptors[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wakeDescriptor, POLLIN, 0}};
        poll(descriptors, 2, millisecondsToNextExpiry());
        uint64_t wakeCount = 0;
        [[maybe_unused]] const ssize_t drained = read(m_wakeDescriptor, &wakeCount, sizeof wakeCount);
        while (!m_connection.isLost() && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            handle(event);
        }
        if (!m_connection.isLost())
            dropStalledTransfers();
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
        if (event.xproperty.state == PropertyDelete)
            continueTransfer(event.xproperty.window, event.xproperty.atom);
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
    if (request.selection == m_clipboard && putTarget(request.requestor, property, request.target))
        reply.xselection.property = property;
    XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
}

bool X11ClipboardOwner::putTarget(unsigned long requestor, unsigned long property, unsigned long target) {
    Pasteboard::Item contents;
    std::vector<Atom> atoms;
    unsigned long ownedSince = 0;
    {
        std::lock_guard lock(m_mutex);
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
    const auto found = std::find(atoms.begin(), atoms.end(), target);
    if (found == atoms.end())
        return false;
    const QByteArray data = contents[found - atoms.begin()].data;
    if (data.size() <= m_chunkSize) {
        XChangeProperty(m_display, requestor, property, target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.constData()),
                        static_cast<int>(data.size()));
        return true;
    }
    // Watch the requestor's property before announcing INCR, or its first deletion could slip by.
    XSelectInput(m_display, requestor, PropertyChangeMask);
    const long announcedSize = static_cast<long>(data.size());
    XChangeProperty(m_display, requestor, property, m_incrAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&announcedSize), 1);
    m_transfers.push_back(
        {requestor, property, target, data, 0, QDeadlineTimer(stalledTransferMilliseconds)});
    return true;
}

void X11ClipboardOwner::continueTransfer(unsigned long requestor, unsigned long property) {
    const auto transfer =
        std::find_if(m_transfers.begin(), m_transfers.end(), [&](const Transfer& candidate) {
            return candidate.requestor == requestor && candidate.property == property;
        });
    if (transfer == m_transfers.end())
        return;
    // Each deletion asks for the next chunk; an empty chunk ends the transfer.
    const qsizetype length = std::min(m_chunkSize, transfer->data.size() - transfer->offset);
    XChangeProperty(m_display, requestor, property, transfer->type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(transfer->data.constData() + transfer->offset),
                    static_cast<int>(length));
    XFlush(m_display);
    if (length == 0) {
        endTransfer(transfer);
        return;
    }
    transfer->offset += length;
    transfer->expiry = QDeadlineTimer(stalledTransferMilliseconds);
}

void X11ClipboardOwner::endTransfer(std::vector<Transfer>::iterator transfer) {
    const Window requestor = transfer->requestor;
    m_transfers.erase(transfer);
    const bool stillInUse =
        std::any_of(m_transfers.begin(), m_transfers.end(),
                    [requestor](const Transfer& other) { return other.requestor == requestor; });
    if (!stillInUse) {
        XSelectInput(m_display, requestor, NoEventMask);
        XFlush(m_display);
    }
}

void X11ClipboardOwner::dropStalledTransfers() {
    for (auto transfer = m_transfers.begin(); transfer != m_transfers.end();) {
        if (transfer->expiry.hasExpired()) {
            endTransfer(transfer);
            transfer = m_transfers.begin();
        } else {
            ++transfer;
        }
    }
}

int X11ClipboardOwner::millisecondsToNextExpiry() const {
    if (m_transfers.empty())
        return -1;
    qint64 soonest = INT_MAX;
    for (const Transfer& transfer : m_transfers)
        soonest = std::min(soonest, transfer.expiry.remainingTime());
    return static_cast<int>(soonest);
}
