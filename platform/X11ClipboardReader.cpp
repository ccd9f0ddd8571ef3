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

constexpr qint64 targetListBudget = 1 << 20;
constexpr int serverTimeWaitMilliseconds = 1000;
// Property reads ask for everything at once: the length is counted in 32-bit units, so this is 2 GiB.
constexpr long wholeProperty = 0x1FFFFFFF;

// The value of a window property in the form it had on the wire: 32-bit items take 4 bytes each.
struct PropertyValue {
    Atom type = None;
    QByteArray bytes;
};

PropertyValue takeProperty(Display* display, Window window, Atom property) {
    PropertyValue value;
    int format = 0;
    unsigned long count = 0, bytesAfter = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, wholeProperty, True, AnyPropertyType, &value.type,
                           &format, &count, &bytesAfter, &data) != Success)
        return {};
    if (format == 8) {
        value.bytes = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    } else if (format == 16) {
        value.bytes =
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count * sizeof(short)));
    } else if (format == 32) {
        const long* items = reinterpret_cast<const long*>(data);
        value.bytes.resize(static_cast<qsizetype>(count * 4));
        for (unsigned long index = 0; index < count; ++index) {
            const uint32_t item = static_cast<uint32_t>(items[index]);
            std::memcpy(value.bytes.data() + index * 4, &item, 4);
        }
    }
    if (data != nullptr)
        XFree(data);
    return value;
}

// Type and size of a property without fetching its data.
PropertyValue peekProperty(Display* display, Window window, Atom property, unsigned long& size,
                           long& firstItem) {
    PropertyValue value;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    size = 0;
    firstItem = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &value.type, &format,
                           &count, &size, &data) != Success)
        return {};
    if (count > 0 && format == 32)
        firstItem = *reinterpret_cast<const long*>(data);
    if (format == 32)
        size += count * 4;
    else if (format == 16)
        size += count * 2;
    else
        size += count;
    if (data != nullptr)
        XFree(data);
    return value;
}

bool isMetaTarget(const char* name) {
    static constexpr const char* metaTargets[] = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS",
                                                  "DELETE"};
    return std::any_of(std::begin(metaTargets), std::end(metaTargets),
                       [name](const char* meta) { return std::strcmp(meta, name) == 0; });
}

} // namespace

X11ClipboardReader::X11ClipboardReader(const QByteArray& displayName, QObject* parent) : QObject(parent) {
    XInitThreads();
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (m_display == nullptr)
        return;
    m_connection.watch(m_display);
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

unsigned long X11ClipboardReader::owner() {
    if (!isOpen())
        return None;
    return XGetSelectionOwner(m_display, m_clipboard);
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

Pasteboard::TypesRead X11ClipboardReader::readTargets(QDeadlineTimer deadline) {
    const Pasteboard::DataRead reply = read(QStringLiteral("TARGETS"), deadline, targetListBudget);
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
    std::vector<char*> names(atoms.size(), nullptr);
    if (!atoms.empty() &&
        XGetAtomNames(m_display, atoms.data(), static_cast<int>(atoms.size()), names.data())) {
        for (char* name : names) {
            const QString type = QString::fromUtf8(name);
            if (!isMetaTarget(name) && !types.contains(type))
                types.append(type);
            XFree(name);
        }
    }
    return {Pasteboard::ReadStatus::ok, {types}};
}

Pasteboard::DataRead X11ClipboardReader::read(const QString& target, QDeadlineTimer deadline,
                                              qint64 maxBytes) {
    if (!isOpen())
        return {Pasteboard::ReadStatus::timedOut, {}};
    const Atom targetAtom = XInternAtom(m_display, target.toUtf8().constData(), False);
    // A fresh window per read: a late reply to an abandoned read lands on a window that no longer exists.
    const Window requestor = createRequestorWindow();
    const Pasteboard::DataRead result = transfer(requestor, targetAtom, deadline, maxBytes);
    if (m_connection.isLost())
        return {Pasteboard::ReadStatus::timedOut, {}};
    XDestroyWindow(m_display, requestor);
    XFlush(m_display);
    return result;
}

unsigned long X11ClipboardReader::createRequestorWindow() {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    return XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                         CopyFromParent, CWEventMask, &attributes);
}

Pasteboard::DataRead X11ClipboardReader::transfer(unsigned long requestor, unsigned long target,
                                                  QDeadlineTimer deadline, qint64 maxBytes) {
    XConvertSelection(m_display, m_clipboard, target, m_transferProperty, requestor, CurrentTime);
    XEvent event;
    const auto notified = [requestor](const XEvent& candidate) {
        return candidate.type == SelectionNotify && candidate.xselection.requestor == requestor;
    };
    if (!waitForEvent(notified, deadline, event))
        return {Pasteboard::ReadStatus::timedOut, {}};
    if (event.xselection.property == None)
        return {Pasteboard::ReadStatus::noData, {}};
    unsigned long size = 0;
    long firstItem = 0;
    const PropertyValue header = peekProperty(m_display, requestor, m_transferProperty, size, firstItem);
    if (header.type == None)
        return {Pasteboard::ReadStatus::noData, {}};
    if (header.type == m_incr) {
        // The announced size is a lower bound, so an announcement over budget already settles it.
        if (firstItem > maxBytes)
            return {Pasteboard::ReadStatus::tooLarge, {}};
        return receiveIncrementally(requestor, deadline, maxBytes);
    }
    if (static_cast<qint64>(size) > maxBytes)
        return {Pasteboard::ReadStatus::tooLarge, {}};
    return {Pasteboard::ReadStatus::ok, takeProperty(m_display, requestor, m_transferProperty).bytes};
}

Pasteboard::DataRead X11ClipboardReader::receiveIncrementally(unsigned long requestor,
                                                              QDeadlineTimer deadline, qint64 maxBytes) {
    // Deleting the INCR announcement asks the owner for the first chunk; deleting each chunk asks for the
    // next.
    XDeleteProperty(m_display, requestor, m_transferProperty);
    XFlush(m_display);
    const auto chunkArrived = [this, requestor](const XEvent& candidate) {
        return candidate.type == PropertyNotify && candidate.xproperty.window == requestor &&
               candidate.xproperty.atom == m_transferProperty &&
               candidate.xproperty.state == PropertyNewValue;
    };
    QByteArray data;
    for (;;) {
        XEvent event;
        if (!waitForEvent(chunkArrived, deadline, event))
            return {Pasteboard::ReadStatus::timedOut, {}};
        const QByteArray chunk = takeProperty(m_display, requestor, m_transferProperty).bytes;
        XFlush(m_display);
        if (chunk.isEmpty())
            return {Pasteboard::ReadStatus::ok, data};
        if (data.size() + chunk.size() > maxBytes)
            return {Pasteboard::ReadStatus::tooLarge, {}};
        data.append(chunk);
    }
}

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
    if (event.type != m_fixesEventBase + XFixesSelectionNotify)
        return;
    const auto& change = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
    if (change.selection == m_clipboard && onOwnerChange)
        onOwnerChange(change.owner, change.selection_timestamp,
                      change.subtype == XFixesSetSelectionOwnerNotify);
}
