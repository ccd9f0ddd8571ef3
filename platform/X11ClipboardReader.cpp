/*
 * Reads what other clients put on the clipboard and reports changes of its owner. readAll()
 * requests several targets at once, each through a window of its own, and passes the answers to
 * advance(), which takes a transfer from the owner's first reply, through chunks if there are
 * some, to its final status; read() and readTargets() build on it. Waiting goes through
 * waitForEvent(), which hands events it was not asked for to dispatch(), so onOwnerChange can be
 * called in the middle of a read. Between calls, a socket notifier brings owner changes in from
 * the event loop.
 */
#include "platform/X11ClipboardReader.h"

#include "platform/X11ErrorSilencer.h"

#include <QSocketNotifier>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

// Room for 262144 atoms of 4 bytes each.
constexpr qint64 targetListBudget = 1 << 20;
constexpr int serverTimeWaitMilliseconds = 1000;
// Property reads ask for everything at once: the length is counted in 32-bit units, so this is 2 GiB.
constexpr long wholeProperty = 0x1FFFFFFF;

// The value of a window property in the form it had on the wire: 32-bit items take 4 bytes each.
struct PropertyValue {
    Atom type = None;
    QByteArray bytes;
    // The whole value's size on the wire, also when it was too large to be fetched.
    qint64 size = 0;
};

// Fetches and deletes the property in one request when it fits in maxBytes; a larger one is neither fetched
// whole nor deleted, and only its type and size are told.
PropertyValue takeProperty(Display* display, Window window, Atom property, qint64 maxBytes) {
    PropertyValue value;
    int format = 0;
    unsigned long count = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units: one more than the budget tells a value over it.
    const long length =
        static_cast<long>(std::min<qint64>(std::max<qint64>(maxBytes, 0) / 4 + 1, wholeProperty));
    // With the delete flag set, the server removes the property only if this request reached its
    // end, so a value cut off by the length stays where it is.
    if (XGetWindowProperty(display, window, property, 0, length, True, AnyPropertyType, &value.type, &format,
                           &count, &bytesAfter, &data) != Success)
        return {};
    // Xlib counts items here but gives the rest in bytes, so the items are converted before the
    // two are added. A missing property has format 0 and count 0, which makes 0.
    const qint64 wireBytes = static_cast<qint64>(count) * (format == 32 ? 4 : format == 16 ? 2 : 1);
    // With a budget of 8 the request asks for 3 units, or 12 bytes. Text of 20 bytes then comes
    // back as 12 with 8 left over, which adds up to 20, and its bytes are not kept.
    value.size = wireBytes + static_cast<qint64>(bytesAfter);
    if (value.size <= maxBytes) {
        if (format == 8 || format == 16) {
            value.bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(wireBytes));
        } else if (format == 32) {
            // Xlib hands out format 32 items as longs, which take 8 bytes on most 64-bit systems.
            // Each is narrowed to its 4 bytes, so three atoms give 12 bytes and readers can step
            // by 4.
            const long* items = reinterpret_cast<const long*>(data);
            value.bytes.resize(static_cast<qsizetype>(wireBytes));
            for (unsigned long index = 0; index < count; ++index) {
                const uint32_t item = static_cast<uint32_t>(items[index]);
                std::memcpy(value.bytes.data() + index * 4, &item, 4);
            }
        }
    }
    if (data != nullptr)
        XFree(data);
    return value;
}

// These targets describe or steer a transfer and hold no content, so readTargets() leaves them out
// of its list.
bool isMetaTarget(const QString& name) {
    static const QStringList metaTargets = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE"};
    return metaTargets.contains(name);
}

} // namespace

X11ClipboardReader::X11ClipboardReader(const QByteArray& displayName, QObject* parent) : QObject(parent) {
    XInitThreads();
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (m_display == nullptr)
        return;
    m_connection.watch(m_display);
    // XFixes is what announces owner changes. The version passed in is the one wanted, and the
    // call replaces it with the one the server will use.
    int errorBase = 0, major = 5, minor = 0;
    if (!XFixesQueryExtension(m_display, &m_fixesEventBase, &errorBase) ||
        !XFixesQueryVersion(m_display, &major, &minor)) {
        // Without the extension the object ends up as if the display had never opened. The
        // silencer has not been told of the display yet, so there is nothing to take back.
        m_connection.close();
        m_display = nullptr;
        return;
    }
    X11ErrorSilencer::add(m_display);
    char* names[] = {const_cast<char*>("CLIPBOARD"), const_cast<char*>("TARGETS"), const_cast<char*>("INCR"),
                     const_cast<char*>("KEYQUILL_TRANSFER"), const_cast<char*>("KEYQUILL_TIME")};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(m_display, names, std::size(names), False, atoms);
    m_clipboard = atoms[0];
    m_targets = atoms[1];
    m_incr = atoms[2];
    m_transferProperty = atoms[3];
    m_timeProperty = atoms[4];
    // This window stays for the life of the object and receives owner changes and time stamps;
    // reads create their own.
    m_window = createRequestorWindow();
    // The last two events cover a clipboard that loses its owner without a new claim, because the
    // owner's window or its connection went away.
    XFixesSelectSelectionInput(m_display, m_window, m_clipboard,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XSync(m_display, False);
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { dispatchQueuedEvents(); });
}

X11ClipboardReader::~X11ClipboardReader() {
    if (m_display == nullptr)
        return;
    // Removed before the connection closes, so it does not go on watching a descriptor that is no
    // longer open.
    delete m_notifier;
    m_connection.close();
    X11ErrorSilencer::remove(m_display);
}

// The round trip brings in everything the server sent up to now, so onOwnerChange has been called
// for those changes by the time this returns.
void X11ClipboardReader::catchUp() {
    if (!isOpen())
        return;
    XSync(m_display, False);
    dispatchQueuedEvents();
}

// Pending owner changes are reported before the result is returned. None stands for a clipboard
// without an owner as well as for a closed connection.
unsigned long X11ClipboardReader::owner() {
    if (!isOpen())
        return None;
    // The reply comes after every event the server sent before it, so they are all in Xlib's queue by now.
    const Window current = XGetSelectionOwner(m_display, m_clipboard);
    dispatchQueuedEvents();
    return current;
}

unsigned long X11ClipboardReader::serverTime() {
    // Appending nothing to a property still produces a PropertyNotify stamped with the server's time.
    XChangeProperty(m_display, m_window, m_timeProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    // Picks out the change that this call caused. Owner changes that arrive during the wait are
    // not lost, as waitForEvent() dispatches them.
    const auto stamp = [this](const XEvent& candidate) {
        return candidate.type == PropertyNotify && candidate.xproperty.window == m_window &&
               candidate.xproperty.atom == m_timeProperty;
    };
    if (!waitForEvent(stamp, QDeadlineTimer(serverTimeWaitMilliseconds), event))
        return CurrentTime;
    return event.xproperty.time;
}

// Only a timeout is passed on as such. An owner that refuses, or a list over the budget, gives
// status ok with no types.
Pasteboard::TypesRead X11ClipboardReader::readTargets(QDeadlineTimer deadline) {
    const Pasteboard::DataRead reply = read(QStringLiteral("TARGETS"), deadline, targetListBudget);
    if (reply.status == Pasteboard::ReadStatus::timedOut)
        return {Pasteboard::ReadStatus::timedOut, {}};
    QStringList types;
    // Each atom takes 4 bytes and an incomplete one at the end is ignored: 10 bytes give 2 atoms.
    const qsizetype count = reply.status == Pasteboard::ReadStatus::ok ? reply.data.size() / 4 : 0;
    std::vector<Atom> atoms;
    for (qsizetype index = 0; index < count; ++index) {
        uint32_t atom = 0;
        std::memcpy(&atom, reply.data.constData() + index * 4, 4);
        if (atom != None)
            atoms.push_back(atom);
    }
    // Atoms keep their names as long as the server runs, so each name is fetched once and kept.
    // The new ones are collected without duplicates to get by with a single call.
    std::vector<Atom> unnamed;
    for (Atom atom : atoms) {
        if (!m_atomNames.contains(atom) && std::find(unnamed.begin(), unnamed.end(), atom) == unnamed.end())
            unnamed.push_back(atom);
    }
    std::vector<char*> names(unnamed.size(), nullptr);
    // If this fails, the new atoms stay without names and the loop below passes over them.
    if (!unnamed.empty() &&
        XGetAtomNames(m_display, unnamed.data(), static_cast<int>(unnamed.size()), names.data())) {
        for (size_t index = 0; index < unnamed.size(); ++index) {
            m_atomNames.emplace(unnamed[index], QString::fromUtf8(names[index]));
            XFree(names[index]);
        }
    }
    // Goes through the atoms as received, so the types keep the owner's order and a repeated one
    // counts at its first place.
    for (Atom atom : atoms) {
        const auto name = m_atomNames.find(atom);
        if (name != m_atomNames.end() && !isMetaTarget(name->second) && !types.contains(name->second))
            types.append(name->second);
    }
    return {Pasteboard::ReadStatus::ok, {types}};
}

// front() is valid because readAll() returns one result per target, also on a closed connection.
Pasteboard::DataRead X11ClipboardReader::read(const QString& target, QDeadlineTimer deadline,
                                              qint64 maxBytes) {
    return readAll({target}, deadline, maxBytes).front();
}

// The results are in the order of the targets. All of them share one deadline and one byte budget,
// and a target that is unfinished at the deadline gives timedOut without its partial data.
std::vector<Pasteboard::DataRead> X11ClipboardReader::readAll(const QStringList& targets,
                                                              QDeadlineTimer deadline, qint64 maxBytes) {
    const Pasteboard::DataRead timedOut{Pasteboard::ReadStatus::timedOut, {}};
    if (!isOpen() || targets.isEmpty())
        return std::vector<Pasteboard::DataRead>(static_cast<size_t>(targets.size()), timedOut);
    std::vector<QByteArray> names;
    std::vector<char*> namePointers;
    for (const QString& target : targets)
        names.push_back(target.toUtf8());
    for (QByteArray& name : names)
        namePointers.push_back(name.data());
    std::vector<Atom> atoms(names.size(), None);
    XInternAtoms(m_display, namePointers.data(), static_cast<int>(names.size()), False, atoms.data());

    // A fresh window per read: a late reply to an abandoned read lands on a window that no longer exists.
    std::vector<Transfer> transfers(names.size());
    for (size_t index = 0; index < transfers.size(); ++index) {
        transfers[index].requestor = createRequestorWindow();
        // All requests go out before the first wait, so a slow target does not delay asking for
        // the others. They can share one property name because each has its own window.
        XConvertSelection(m_display, m_clipboard, atoms[index], m_transferProperty,
                          transfers[index].requestor, CurrentTime);
    }
    XFlush(m_display);

    // Bytes held by all transfers together. With a budget of 100, a first value of 60 leaves 40,
    // so a second one of 50 is too large.
    qint64 received = 0;
    size_t unfinished = transfers.size();
    const auto awaited = [&](const XEvent& candidate) {
        return std::any_of(transfers.begin(), transfers.end(),
                           [&](const Transfer& transfer) { return concerns(transfer, candidate); });
    };
    XEvent event;
    while (unfinished > 0 && waitForEvent(awaited, deadline, event)) {
        // Always finds one: waitForEvent() returned true because a transfer accepted this same
        // event, and none has changed since.
        Transfer& transfer =
            *std::find_if(transfers.begin(), transfers.end(),
                          [&](const Transfer& candidate) { return concerns(candidate, event); });
        advance(transfer, event, maxBytes, received);
        if (transfer.finished)
            --unfinished;
    }
    // No Xlib call may follow on a broken connection, so the windows are left alone, and even
    // finished transfers count as timed out.
    if (m_connection.isLost())
        return std::vector<Pasteboard::DataRead>(transfers.size(), timedOut);
    std::vector<Pasteboard::DataRead> results;
    results.reserve(transfers.size());
    for (Transfer& transfer : transfers) {
        XDestroyWindow(m_display, transfer.requestor);
        results.push_back(transfer.finished ? std::move(transfer.result) : timedOut);
    }
    XFlush(m_display);
    return results;
}

unsigned long X11ClipboardReader::createRequestorWindow() {
    XSetWindowAttributes attributes{};
    // Chunks are announced by property changes on this window; without the mask, a transfer in
    // chunks would wait until the deadline.
    attributes.event_mask = PropertyChangeMask;
    return XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, CWEventMask, &attributes);
}

// A transfer first waits for the owner's reply and, once it is incremental, for new values of its
// property. Deletions are left out because takeProperty() causes them itself. The notice for the
// announcement precedes the reply, so it is passed over while incremental is still false.
bool X11ClipboardReader::concerns(const Transfer& transfer, const XEvent& event) const {
    if (transfer.finished)
        return false;
    if (!transfer.incremental)
        return event.type == SelectionNotify && event.xselection.requestor == transfer.requestor;
    return event.type == PropertyNotify && event.xproperty.window == transfer.requestor &&
           event.xproperty.atom == m_transferProperty && event.xproperty.state == PropertyNewValue;
}

void X11ClipboardReader::advance(Transfer& transfer, const XEvent& event, qint64 maxBytes, qint64& received) {
    // A failed transfer gives its bytes back to the shared budget: if it fails after chunks of 30
    // and 20, the others have 50 more to use.
    const auto finish = [&](Pasteboard::ReadStatus status) {
        if (status != Pasteboard::ReadStatus::ok) {
            received -= transfer.result.data.size();
            transfer.result.data.clear();
        }
        transfer.result.status = status;
        transfer.finished = true;
    };
    // The owner refused the target, so there is no property to read.
    if (!transfer.incremental && event.xselection.property == None)
        return finish(Pasteboard::ReadStatus::noData);
    const PropertyValue value =
        takeProperty(m_display, transfer.requestor, m_transferProperty, maxBytes - received);
    // Covers a whole value as well as a single chunk: with a budget of 100 and 70 received, a
    // chunk of 40 ends the transfer.
    if (value.size > maxBytes - received)
        return finish(Pasteboard::ReadStatus::tooLarge);
    if (transfer.incremental) {
        // Taking a chunk deleted it, which asks the owner for the next; an empty one ends the transfer.
        if (value.bytes.isEmpty())
            return finish(Pasteboard::ReadStatus::ok);
        received += value.bytes.size();
        transfer.result.data.append(value.bytes);
        return;
    }
    // The owner named a property, but none was there to read.
    if (value.type == None)
        return finish(Pasteboard::ReadStatus::noData);
    if (value.type == m_incr) {
        // The announced size is a lower bound, so an announcement over budget already settles it. Taking the
        // announcement deleted it, which asks the owner for the first chunk.
        uint32_t announced = 0;
        if (value.bytes.size() >= 4)
            std::memcpy(&announced, value.bytes.constData(), 4);
        if (static_cast<qint64>(announced) > maxBytes - received)
            return finish(Pasteboard::ReadStatus::tooLarge);
        // From now on concerns() matches this transfer with property changes instead of the reply.
        transfer.incremental = true;
        return;
    }
    received += value.bytes.size();
    transfer.result.data = value.bytes;
    finish(Pasteboard::ReadStatus::ok);
}

// Empties Xlib's queue before it sleeps, since events already read from the socket would not wake
// poll(). The deadline counts only once the queue is empty. False means that time ran out or the
// connection broke.
bool X11ClipboardReader::waitForEvent(const std::function<bool(const XEvent&)>& wanted,
                                      QDeadlineTimer deadline, XEvent& event) {
    for (;;) {
        while (!m_connection.isLost() && XPending(m_display) > 0) {
            XNextEvent(m_display, &event);
            if (wanted(event))
                return true;
            dispatch(event);
        }
        if (m_connection.isLost() || deadline.hasExpired())
            return false;
        // Rounded up to whole milliseconds: 0.3 ms becomes 1. Rounding down would give 0 and make
        // the loop spin until the deadline.
        const qint64 nanoseconds = deadline.remainingTimeNSecs();
        const int milliseconds =
            deadline.isForever()
                ? -1
                : static_cast<int>(std::min<qint64>((nanoseconds + 999999) / 1000000, INT_MAX));
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, milliseconds);
    }
}

void X11ClipboardReader::dispatchQueuedEvents() {
    // The connection is checked again before each event, since it may break while the queue is
    // being worked off.
    while (!m_connection.isLost() && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        dispatch(event);
    }
    // A closed connection stays readable; listening on would spin the event loop.
    if (m_connection.isLost())
        m_notifier->setEnabled(false);
}

void X11ClipboardReader::dispatch(const XEvent& event) {
    // The server assigns extension events their numbers at run time, so the type is compared with
    // the base found in the constructor.
    if (event.type != m_fixesEventBase + XFixesSelectionNotify)
        return;
    const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    // The last argument is true for a new claim and false when the owner's window or connection
    // went away.
    if (change.selection == m_clipboard && onOwnerChange)
        onOwnerChange(change.owner, change.selection_timestamp,
                      change.subtype == XFixesSetSelectionOwnerNotify);
}
