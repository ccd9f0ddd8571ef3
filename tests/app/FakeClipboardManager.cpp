/*
 * Plays the desktop's clipboard manager: it owns CLIPBOARD_MANAGER and, when asked for
 * SAVE_TARGETS, copies what the clipboard owner offers. A thread started by the constructor does
 * all later X work; tests see only the saved item and the request count, both guarded by a mutex.
 * A save asks for the list of targets, fetches each one's data, in one MULTIPLE request or one by
 * one, stores the result and then answers the requestor. Large values may arrive in pieces through
 * the INCR protocol, which fetch() puts together.
 */
#include "tests/app/FakeClipboardManager.h"

#include <QDeadlineTimer>
#include <climits>
#include <poll.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Limits each single wait, not a whole save, which may make many.
constexpr int replyMilliseconds = 10000;

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

} // namespace

FakeClipboardManager::FakeClipboardManager(const QByteArray& displayName, bool readWithMultiple)
    : m_readWithMultiple(readWithMultiple) {
    // Has to come before the display is opened, because the connection is made on this thread and
    // used on another.
    XInitThreads();
    m_display = XOpenDisplay(displayName.constData());
    if (m_display == nullptr)
        return;
    XSetWindowAttributes attributes{};
    // INCR chunks are announced only by property changes on this window. Selection events need no
    // mask.
    attributes.event_mask = PropertyChangeMask;
    m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, CopyFromParent,
                             InputOnly, CopyFromParent, CWEventMask, &attributes);
    XSetSelectionOwner(m_display, atom(m_display, "CLIPBOARD_MANAGER"), m_window, CurrentTime);
    // Once the constructor returns, the server has handled the ownership request, so a program
    // that looks for a manager finds this one.
    XSync(m_display, False);
    m_thread = std::thread([this] { serve(); });
}

FakeClipboardManager::~FakeClipboardManager() {
    if (m_display == nullptr)
        return;
    // The thread must have ended before the connection it uses is closed. When idle it sees the
    // flag within about 20 ms; during a save, only after that save returns.
    m_stopping = true;
    m_thread.join();
    XCloseDisplay(m_display);
}

Pasteboard::Item FakeClipboardManager::saved() const {
    std::lock_guard lock(m_mutex);
    return m_saved;
}

int FakeClipboardManager::saveRequests() const {
    std::lock_guard lock(m_mutex);
    return m_saveRequests;
}

void FakeClipboardManager::serve() {
    while (!m_stopping) {
        // The timeout lets the loop look at m_stopping when nothing arrives. XPending guards
        // XNextEvent, which would otherwise block and keep the destructor waiting.
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, 20);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == SelectionRequest &&
                event.xselectionrequest.target == atom(m_display, "SAVE_TARGETS"))
                save(event);
        }
    }
}

// Leaves the matching event in the caller's variable and drops all others it reads on the way. The
// property matters only for PropertyNotify, so waits for SelectionNotify pass None.
bool FakeClipboardManager::waitFor(XEvent& event, int milliseconds, unsigned long window, int type,
                                   unsigned long property) {
    const QDeadlineTimer deadline(milliseconds);
    for (;;) {
        while (XPending(m_display) > 0) {
            XNextEvent(m_display, &event);
            // A SelectionNotify keeps its requestor where other events keep their window, so one
            // comparison serves both. Asking for a new value skips the notices caused by
            // readProperty() deleting properties.
            if (event.type == type && event.xany.window == window &&
                (type != PropertyNotify ||
                 (event.xproperty.atom == property && event.xproperty.state == PropertyNewValue)))
                return true;
        }
        // Checked after the queue is emptied, so an event that arrived at the last moment still
        // counts. Passing the remaining time to poll keeps unrelated events from prolonging the
        // wait.
        if (deadline.hasExpired())
            return false;
        pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(deadline.remainingTime()));
    }
}

QByteArray FakeClipboardManager::readProperty(unsigned long property, unsigned long* type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    QByteArray bytes;
    // Reads the whole value and deletes it in one request. The server deletes only when nothing is
    // left unread, and an INCR sender takes the deletion as the signal for its next chunk.
    if (XGetWindowProperty(m_display, m_window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &actualType,
                           &format, &count, &remaining, &value) == Success &&
        value != nullptr) {
        // Format 32 comes as longs.
        const int size = format == 32 ? int(sizeof(long)) : format / 8;
        // Three items make 3 bytes in format 8 and 6 in format 16, but 24 in format 32 where a
        // long has 8 bytes.
        bytes = QByteArray(reinterpret_cast<const char*>(value), static_cast<qsizetype>(count) * size);
        XFree(value);
    }
    *type = actualType;
    return bytes;
}

// Chunks of 100, 100 and 0 bytes give 200 bytes. A chunk that fails to come in time gives an empty
// result, not the part received so far.
QByteArray FakeClipboardManager::fetch(unsigned long property) {
    unsigned long type = None;
    QByteArray data = readProperty(property, &type);
    if (type != atom(m_display, "INCR"))
        return data;
    // Reading deleted the announcement; every chunk arrives as a new value, the last one empty.
    data.clear();
    for (;;) {
        XEvent event;
        if (!waitFor(event, replyMilliseconds, m_window, PropertyNotify, property))
            return {};
        const QByteArray chunk = readProperty(property, &type);
        if (chunk.isEmpty())
            return data;
        data += chunk;
    }
}

// Runs on the serving thread. An early return leaves the saved item and the count as they were and
// sends no reply.
void FakeClipboardManager::save(const XEvent& request) {
    const Atom clipboard = atom(m_display, "CLIPBOARD");
    const Atom transfer = atom(m_display, "FAKE_MANAGER_TRANSFER");
    XEvent event;
    XConvertSelection(m_display, clipboard, atom(m_display, "TARGETS"), transfer, m_window, CurrentTime);
    if (!waitFor(event, replyMilliseconds, m_window, SelectionNotify, None))
        return;
    unsigned long type = None;
    const QByteArray listed = readProperty(transfer, &type);
    std::vector<Atom> targets;
    // The atoms arrive as longs, so the offset moves by the size of a long and an incomplete last
    // item is not read.
    for (qsizetype offset = 0; offset + qsizetype(sizeof(long)) <= listed.size(); offset += sizeof(long)) {
        const Atom target = *reinterpret_cast<const long*>(listed.constData() + offset);
        char* name = XGetAtomName(m_display, target);
        const QByteArray text = name;
        XFree(name);
        // These names ask the owner for a service or for facts about the selection and hold no
        // clipboard content to save.
        if (text != "TARGETS" && text != "TIMESTAMP" && text != "MULTIPLE" && text != "SAVE_TARGETS")
            targets.push_back(target);
    }
    // Each target gets its own property, such as FAKE_MANAGER_0 and FAKE_MANAGER_1, so answers to
    // one MULTIPLE request do not overwrite each other.
    std::vector<Atom> properties;
    for (std::size_t index = 0; index < targets.size(); ++index)
        properties.push_back(
            atom(m_display, ("FAKE_MANAGER_" + QByteArray::number(qulonglong(index))).constData()));

    Pasteboard::Item saved;
    if (m_readWithMultiple) {
        std::vector<long> pairs;
        for (std::size_t index = 0; index < targets.size(); ++index) {
            pairs.push_back(static_cast<long>(targets[index]));
            pairs.push_back(static_cast<long>(properties[index]));
        }
        const Atom multiple = atom(m_display, "MULTIPLE");
        // Two targets make four items: target 0, property 0, target 1, property 1. The owner finds
        // this list in the property named by the request and writes its answer over it.
        XChangeProperty(m_display, m_window, transfer, atom(m_display, "ATOM_PAIR"), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
        XConvertSelection(m_display, clipboard, multiple, transfer, m_window, CurrentTime);
        if (!waitFor(event, replyMilliseconds, m_window, SelectionNotify, None) ||
            event.xselection.property == None)
            return;
        // Every pair the owner could not convert comes back with None as its property.
        const QByteArray answered = readProperty(transfer, &type);
        for (std::size_t index = 0; index < targets.size(); ++index) {
            // The property is the second item of a pair: for target 1 it is item 3.
            const long property = reinterpret_cast<const long*>(answered.constData())[index * 2 + 1];
            if (property == None)
                continue;
            char* name = XGetAtomName(m_display, targets[index]);
            saved.append({QString::fromUtf8(name), fetch(properties[index])});
            XFree(name);
        }
    } else {
        for (std::size_t index = 0; index < targets.size(); ++index) {
            // Each conversion is waited for before the next begins. A refusal or a timeout skips
            // that target alone.
            XConvertSelection(m_display, clipboard, targets[index], properties[index], m_window, CurrentTime);
            if (!waitFor(event, replyMilliseconds, m_window, SelectionNotify, None) ||
                event.xselection.property == None)
                continue;
            char* name = XGetAtomName(m_display, targets[index]);
            saved.append({QString::fromUtf8(name), fetch(properties[index])});
            XFree(name);
        }
    }
    {
        // Stored before the reply goes out, so a program that has seen the reply finds saved() up
        // to date. The lock covers only the assignment, never X traffic.
        std::lock_guard lock(m_mutex);
        m_saved = saved;
        ++m_saveRequests;
    }
    const XSelectionRequestEvent& asked = request.xselectionrequest;
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = m_display;
    reply.xselection.requestor = asked.requestor;
    reply.xselection.selection = asked.selection;
    reply.xselection.target = asked.target;
    reply.xselection.time = asked.time;
    // Returning the requested property reports success; None would mean refusal. The other fields
    // repeat the request so the requestor can match the answer to it.
    reply.xselection.property = asked.property;
    XSendEvent(m_display, asked.requestor, False, NoEventMask, &reply);
    XFlush(m_display);
}
