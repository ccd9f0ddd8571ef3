#include "platform/x11/X11ClipboardReader.h"

#include "platform/x11/X11ErrorSilencer.h"

#include <QSocketNotifier>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/xcb.h>

namespace {

constexpr qint64 targetListBudget = 1 << 20;
constexpr int serverTimeWaitMilliseconds = 1000;
// Far less than the 49.7 days after which the server's clock wraps.
constexpr qint64 latestTimeLifetimeMilliseconds = qint64(24) * 60 * 60 * 1000;
// Property reads ask for everything at once: the length is counted in 32-bit units, so this is 2 GiB.
constexpr long wholeProperty = 0x1FFFFFFF;

// The value of a window property in the form it had on the wire: 32-bit items take 4 bytes each.
struct PropertyValue {
    Atom type = None;
    QByteArray bytes;
    // The whole value's size on the wire, also when it was too large to be fetched.
    qint64 size = 0;
};

// Asks for the property and its deletion in one request. The server deletes it only when it was fetched
// whole, which it is when it fits in maxBytes; of a larger one only its type and size are told.
xcb_get_property_cookie_t requestProperty(xcb_connection_t* connection, Window window, Atom property,
                                          qint64 maxBytes) {
    // The length is counted in 32-bit units: one more than the budget tells a value over it.
    const auto length =
        static_cast<uint32_t>(std::min<qint64>(std::max<qint64>(maxBytes, 0) / 4 + 1, wholeProperty));
    return xcb_get_property(connection, 1, static_cast<xcb_window_t>(window),
                            static_cast<xcb_atom_t>(property), XCB_GET_PROPERTY_TYPE_ANY, 0, length);
}

// The value of a property asked for with requestProperty.
PropertyValue receiveProperty(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                              qint64 maxBytes) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
    free(error);
    if (reply == nullptr)
        return {};
    PropertyValue value;
    value.type = reply->type;
    const qint64 wireBytes = xcb_get_property_value_length(reply);
    value.size = wireBytes + static_cast<qint64>(reply->bytes_after);
    if (value.size <= maxBytes && (reply->format == 8 || reply->format == 16 || reply->format == 32))
        value.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                                 static_cast<qsizetype>(wireBytes));
    free(reply);
    return value;
}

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
    m_xcb = XGetXCBConnection(m_display);
    int errorBase = 0, major = 5, minor = 0;
    if (!XFixesQueryExtension(m_display, &m_fixesEventBase, &errorBase) ||
        !XFixesQueryVersion(m_display, &major, &minor)) {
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
    m_window = createRequestorWindow();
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
    delete m_notifier;
    m_connection.close();
    X11ErrorSilencer::remove(m_display);
}

void X11ClipboardReader::catchUp() {
    if (!isOpen())
        return;
    XSync(m_display, False);
    dispatchQueuedEvents();
}

void X11ClipboardReader::catchUpWithoutWaiting() {
    if (isOpen())
        dispatchQueuedEvents();
}

unsigned long X11ClipboardReader::owner() {
    if (!isOpen())
        return None;
    // The reply comes after every event the server sent before it, so they are all in Xlib's queue by now.
    const Window current = XGetSelectionOwner(m_display, m_clipboard);
    dispatchQueuedEvents();
    return current;
}

unsigned long X11ClipboardReader::claimTime() {
    // A report of a change is stamped no earlier than the change itself, so the latest stamp heard is late
    // enough for a claim to stand against every change heard so far. An old stamp could be read as one from
    // the future once the server's 32-bit clock has wrapped.
    if (m_latestTime && m_latestTimeHeard.elapsed() < latestTimeLifetimeMilliseconds)
        return *m_latestTime;
    return serverTime();
}

unsigned long X11ClipboardReader::serverTime() {
    // Appending nothing to a property still produces a PropertyNotify stamped with the server's time.
    XChangeProperty(m_display, m_window, m_timeProperty, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    const auto stamp = [this](const XEvent& candidate) {
        return candidate.type == PropertyNotify && candidate.xproperty.window == m_window &&
               candidate.xproperty.atom == m_timeProperty;
    };
    if (!waitForEvent(stamp, QDeadlineTimer(serverTimeWaitMilliseconds), event))
        return CurrentTime;
    return event.xproperty.time;
}

X11ClipboardReader::TargetsAndData
X11ClipboardReader::readTargetsWith(const QStringList& types, QDeadlineTimer deadline, qint64 maxBytes) {
    std::vector<Pasteboard::DataRead> reads =
        readAll(QStringList{QStringLiteral("TARGETS")} + types, deadline, targetListBudget + maxBytes);
    TargetsAndData result{targetTypes(reads.front()), {}};
    result.data.assign(std::make_move_iterator(reads.begin() + 1), std::make_move_iterator(reads.end()));
    return result;
}

Pasteboard::TypesRead X11ClipboardReader::targetTypes(const Pasteboard::DataRead& reply) {
    if (reply.status == Pasteboard::ReadStatus::timedOut)
        return {Pasteboard::ReadStatus::timedOut, {}};
    QStringList types;
    const qsizetype count = reply.status == Pasteboard::ReadStatus::ok ? reply.data.size() / 4 : 0;
    std::vector<Atom> atoms;
    for (qsizetype index = 0; index < count; ++index) {
        uint32_t atom = 0;
        std::memcpy(&atom, reply.data.constData() + index * 4, 4);
        if (atom != None)
            atoms.push_back(atom);
    }
    std::vector<Atom> unnamed;
    for (Atom atom : atoms) {
        if (!m_atomNames.contains(atom) && std::find(unnamed.begin(), unnamed.end(), atom) == unnamed.end())
            unnamed.push_back(atom);
    }
    std::vector<char*> names(unnamed.size(), nullptr);
    if (!unnamed.empty() &&
        XGetAtomNames(m_display, unnamed.data(), static_cast<int>(unnamed.size()), names.data())) {
        for (size_t index = 0; index < unnamed.size(); ++index) {
            m_atomNames.emplace(unnamed[index], QString::fromUtf8(names[index]));
            XFree(names[index]);
        }
    }
    for (Atom atom : atoms) {
        const auto name = m_atomNames.find(atom);
        if (name != m_atomNames.end() && !isMetaTarget(name->second) && !types.contains(name->second))
            types.append(name->second);
    }
    return {Pasteboard::ReadStatus::ok, {types}};
}

Pasteboard::DataRead X11ClipboardReader::read(const QString& target, QDeadlineTimer deadline,
                                              qint64 maxBytes) {
    return readAll({target}, deadline, maxBytes).front();
}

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
        XConvertSelection(m_display, m_clipboard, atoms[index], m_transferProperty,
                          transfers[index].requestor, CurrentTime);
    }
    XFlush(m_display);

    qint64 received = 0;
    size_t unfinished = transfers.size();
    const auto answers = [&](const XEvent& candidate) {
        return std::any_of(transfers.begin(), transfers.end(),
                           [&](const Transfer& transfer) { return concerns(transfer, candidate); });
    };
    const auto awaited = [&](const XEvent& candidate) {
        return ownerVanished(candidate) || answers(candidate);
    };
    XEvent event;
    while (unfinished > 0 && waitForEvent(awaited, deadline, event)) {
        if (ownerVanished(event)) {
            dispatch(event);
            // Nobody is left to answer: what has not arrived by now never will.
            for (Transfer& transfer : transfers) {
                if (!transfer.finished)
                    finish(transfer, Pasteboard::ReadStatus::noData, received);
            }
            break;
        }
        // The owner answers all conversions in one go: every answer already here is fetched together, in one
        // round trip rather than one each.
        std::vector<Transfer*> batch{&transferConcerned(transfers, event)};
        std::vector<XEvent> answered{event};
        while (!m_connection.isLost() && XEventsQueued(m_display, QueuedAfterReading) > 0) {
            XPeekEvent(m_display, &event);
            // Taken on the next round, after the answers that came before it.
            if (ownerVanished(event))
                break;
            if (!answers(event)) {
                takeEvent(event);
                dispatch(event);
                continue;
            }
            Transfer& transfer = transferConcerned(transfers, event);
            // A second event for one transfer waits for the next round.
            if (std::find(batch.begin(), batch.end(), &transfer) != batch.end())
                break;
            takeEvent(event);
            batch.push_back(&transfer);
            answered.push_back(event);
        }
        std::vector<std::optional<xcb_get_property_cookie_t>> fetches;
        for (size_t index = 0; index < batch.size(); ++index) {
            if (!batch[index]->incremental && answered[index].xselection.property == None) {
                fetches.push_back(std::nullopt);
                continue;
            }
            fetches.push_back(
                requestProperty(m_xcb, batch[index]->requestor, m_transferProperty, maxBytes - received));
        }
        for (size_t index = 0; index < batch.size(); ++index) {
            Transfer& transfer = *batch[index];
            if (fetches[index]) {
                const PropertyValue value = receiveProperty(m_xcb, *fetches[index], maxBytes - received);
                advance(transfer, value.type, value.bytes, value.size, maxBytes, received);
            } else {
                finish(transfer, Pasteboard::ReadStatus::noData, received);
            }
            if (transfer.finished)
                --unfinished;
        }
    }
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
    attributes.event_mask = PropertyChangeMask;
    return XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, CWEventMask, &attributes);
}

bool X11ClipboardReader::concerns(const Transfer& transfer, const XEvent& event) const {
    if (transfer.finished)
        return false;
    if (!transfer.incremental)
        return event.type == SelectionNotify && event.xselection.requestor == transfer.requestor;
    return event.type == PropertyNotify && event.xproperty.window == transfer.requestor &&
           event.xproperty.atom == m_transferProperty && event.xproperty.state == PropertyNewValue;
}

X11ClipboardReader::Transfer& X11ClipboardReader::transferConcerned(std::vector<Transfer>& transfers,
                                                                    const XEvent& event) const {
    return *std::find_if(transfers.begin(), transfers.end(),
                         [&](const Transfer& candidate) { return concerns(candidate, event); });
}

void X11ClipboardReader::finish(Transfer& transfer, Pasteboard::ReadStatus status, qint64& received) {
    if (status != Pasteboard::ReadStatus::ok) {
        received -= transfer.result.data.size();
        transfer.result.data.clear();
    }
    transfer.result.status = status;
    transfer.finished = true;
}

void X11ClipboardReader::advance(Transfer& transfer, unsigned long type, const QByteArray& bytes, qint64 size,
                                 qint64 maxBytes, qint64& received) {
    if (size > maxBytes - received)
        return finish(transfer, Pasteboard::ReadStatus::tooLarge, received);
    if (transfer.incremental) {
        // Taking a chunk deleted it, which asks the owner for the next; an empty one ends the transfer.
        if (bytes.isEmpty())
            return finish(transfer, Pasteboard::ReadStatus::ok, received);
        received += bytes.size();
        transfer.result.data.append(bytes);
        return;
    }
    if (type == None)
        return finish(transfer, Pasteboard::ReadStatus::noData, received);
    if (type == m_incr) {
        // The announced size is a lower bound, so an announcement over budget already settles it. Taking the
        // announcement deleted it, which asks the owner for the first chunk.
        uint32_t announced = 0;
        if (bytes.size() >= 4)
            std::memcpy(&announced, bytes.constData(), 4);
        if (static_cast<qint64>(announced) > maxBytes - received)
            return finish(transfer, Pasteboard::ReadStatus::tooLarge, received);
        transfer.incremental = true;
        return;
    }
    received += bytes.size();
    transfer.result.data = bytes;
    finish(transfer, Pasteboard::ReadStatus::ok, received);
}

bool X11ClipboardReader::waitForEvent(const std::function<bool(const XEvent&)>& wanted,
                                      QDeadlineTimer deadline, XEvent& event) {
    for (;;) {
        while (!m_connection.isLost() && XPending(m_display) > 0) {
            takeEvent(event);
            if (wanted(event))
                return true;
            dispatch(event);
        }
        if (m_connection.isLost() || deadline.hasExpired())
            return false;
        const qint64 nanoseconds = deadline.remainingTimeNSecs();
        const int milliseconds =
            deadline.isForever()
                ? -1
                : static_cast<int>(std::min<qint64>((nanoseconds + 999999) / 1000000, INT_MAX));
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, milliseconds);
    }
}

void X11ClipboardReader::takeEvent(XEvent& event) {
    XNextEvent(m_display, &event);
    Time stamp = CurrentTime;
    if (event.type == PropertyNotify)
        stamp = event.xproperty.time;
    else if (event.type == m_fixesEventBase + XFixesSelectionNotify)
        stamp = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event).timestamp;
    if (stamp == CurrentTime)
        return;
    // Compared as a difference: the server's clock wraps after 49.7 days.
    if (!m_latestTime || static_cast<int32_t>(static_cast<uint32_t>(stamp - *m_latestTime)) > 0)
        m_latestTime = stamp;
    m_latestTimeHeard.start();
}

void X11ClipboardReader::dispatchQueuedEvents() {
    while (!m_connection.isLost() && XPending(m_display) > 0) {
        XEvent event;
        takeEvent(event);
        dispatch(event);
    }
    // A closed connection stays readable; listening on would spin the event loop.
    if (m_connection.isLost())
        m_notifier->setEnabled(false);
}

bool X11ClipboardReader::ownerVanished(const XEvent& event) const {
    if (event.type != m_fixesEventBase + XFixesSelectionNotify)
        return false;
    const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    return change.selection == m_clipboard && change.subtype != XFixesSetSelectionOwnerNotify;
}

void X11ClipboardReader::dispatch(const XEvent& event) {
    if (event.type != m_fixesEventBase + XFixesSelectionNotify)
        return;
    const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    if (change.selection == m_clipboard && onOwnerChange)
        onOwnerChange(change.owner, change.selection_timestamp,
                      change.subtype == XFixesSetSelectionOwnerNotify);
}
