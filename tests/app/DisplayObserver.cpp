/*
 * Opens a second connection to the X server and answers questions about top-level windows by
 * asking the server afresh on each call, so results do not depend on what Qt believes. The
 * searches share one path: XQueryTree lists the root's children, bottom first, and each child's
 * properties or attributes then decide whether it counts. A window may vanish between those two
 * steps, so the error handler set by the constructor lets the failed request end as a plain "no".
 * The methods use the connection unchecked, so isOpen() has to be asked first.
 */
#include "tests/app/DisplayObserver.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Owns the array XQueryTree allocates, so the early returns in the searches free it too. The
// pointer stays null when the query fails or the root has no children.
struct WindowList {
    Window* children = nullptr;
    unsigned int count = 0;
    ~WindowList() {
        if (children != nullptr)
            XFree(children);
    }
};

// Windows of other clients come and go between two requests about them; asking about one that has just
// gone is no error of the test. XGetWindowAttributes asks twice, and its second request (GetGeometry)
// reports a vanished window as BadDrawable.
int ignoreVanishedWindows(Display*, XErrorEvent* error) {
    // Xlib calls this from inside the request that failed; that request then returns its failure
    // value, which the callers check. Other error codes fail the running test without stopping it.
    if (error->error_code != BadWindow && error->error_code != BadDrawable)
        ADD_FAILURE() << "X error " << int(error->error_code);
    // Xlib ignores the value, but returning at all matters: its default handler ends the process.
    return 0;
}

} // namespace

DisplayObserver::DisplayObserver(const QByteArray& displayName)
    : m_display(XOpenDisplay(displayName.constData())) {
    XSetErrorHandler(ignoreVanishedWindows);
}

DisplayObserver::~DisplayObserver() {
    // XCloseDisplay does a last sync that can still deliver errors, so the handler must stay in
    // place until after it. Closing also makes the server destroy m_ownWindow.
    if (m_display != nullptr)
        XCloseDisplay(m_display);
    // Back to Xlib's own handler.
    XSetErrorHandler(nullptr);
}

// Returns an empty string for an untitled window and for one that has gone, so callers cannot tell
// the two apart.
QString DisplayObserver::title(unsigned long window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QString text;
    // The length counts 32-bit units: 1024 of them allow 4096 bytes of title. A missing property
    // also yields Success, with null data, hence the further checks.
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(m_display, "UTF8_STRING", False), &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr && format == 8) {
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    }
    // Stands outside the block above because data of an unexpected format has to be freed as well.
    if (data != nullptr)
        XFree(data);
    if (!text.isEmpty())
        return text;
    char* name = nullptr;
    if (XFetchName(m_display, window, &name) && name != nullptr) {
        text = QString::fromLocal8Bit(name);
        XFree(name);
    }
    return text;
}

namespace {

// The desktop shows a window's title followed by the program's display name, unless it ends with it.
bool titleMatches(const QString& shown, const QString& wanted) {
    // Wanted "Settings" matches "Settings" with or without the suffix, but not "Settings 2". A
    // wanted title that already ends with the suffix is met by the first comparison.
    return shown == wanted || shown == wanted + QStringLiteral(" — Keyquill");
}

} // namespace

unsigned long DisplayObserver::findWindow(const QString& wanted) {
    Window root = 0;
    Window parent = 0;
    WindowList list;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &list.children, &list.count))
        return 0;
    // Qt names every untitled window after the program, tooltips and hidden windows too: a shown window
    // that the window manager frames wins, then any shown one.
    unsigned long shown = 0;
    // Takes the first match of whatever kind, and is returned only if no match was viewable. With
    // a hidden match, a shown tooltip and a framed window in the list, the framed one wins;
    // without it the tooltip does.
    unsigned long hidden = 0;
    for (unsigned int index = 0; index < list.count; ++index) {
        const Window window = list.children[index];
        if (!titleMatches(title(window), wanted))
            continue;
        XWindowAttributes attributes;
        // The attributes are filled only when the call succeeds, so everything read from them,
        // override_redirect below included, depends on this check.
        const bool viewable =
            XGetWindowAttributes(m_display, window, &attributes) != 0 && attributes.map_state == IsViewable;
        if (viewable && !attributes.override_redirect)
            return window;
        if (viewable && shown == 0)
            shown = window;
        if (hidden == 0)
            hidden = window;
    }
    return shown != 0 ? shown : hidden;
}

// Returns 0 when the window has gone or carries no usable process id, so 0 means "unknown".
qint64 DisplayObserver::processOf(unsigned long window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    qint64 processId = 0;
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_PID", False), 0, 1, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        // Xlib hands out format 32 items as longs, which take 8 bytes on 64-bit Linux; reading
        // them through a 32-bit type would misplace the items after the first.
        processId = static_cast<qint64>(*reinterpret_cast<const unsigned long*>(data));
    }
    if (data != nullptr)
        XFree(data);
    return processId;
}

QList<QSize> DisplayObserver::iconSizes(unsigned long window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    QList<QSize> sizes;
    if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_ICON", False), 0, 1 << 24,
                           False, XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        data != nullptr && format == 32) {
        // Each picture: its width, its height, then width × height pixels.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        // With 16 × 16 and 32 × 32 pictures, count is 2 + 256 + 2 + 1024 = 1284 and index goes 0,
        // 258, 1284.
        for (unsigned long index = 0; index + 2 <= count;) {
            const unsigned long width = values[index];
            const unsigned long height = values[index + 1];
            // The next picture can only be found through this one's size, so an empty or cut-off
            // picture ends the walk; sizes already found are kept.
            if (width == 0 || height == 0 || index + 2 + width * height > count)
                break;
            sizes.append(QSize(int(width), int(height)));
            index += 2 + width * height;
        }
    }
    if (data != nullptr)
        XFree(data);
    return sizes;
}

QList<unsigned long> DisplayObserver::viewableWindowsOf(qint64 processId) {
    Window root = 0;
    Window parent = 0;
    WindowList list;
    QList<unsigned long> windows;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &list.children, &list.count))
        return windows;
    for (unsigned int index = 0; index < list.count; ++index) {
        // The process is compared first, which spares windows of other programs the attribute
        // request. The result keeps the stacking order, bottom first.
        if (processOf(list.children[index]) == processId && isViewable(list.children[index]))
            windows.append(list.children[index]);
    }
    return windows;
}

// Counts hidden windows too, and returns 0 when the query fails.
int DisplayObserver::countWindows(const QString& wanted) {
    Window root = 0;
    Window parent = 0;
    WindowList list;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &list.children, &list.count))
        return 0;
    int count = 0;
    for (unsigned int index = 0; index < list.count; ++index)
        count += titleMatches(title(list.children[index]), wanted) ? 1 : 0;
    return count;
}

// A mapped window inside an unmapped parent is not viewable. Window 0 is turned away before any
// request, since it would only raise an error.
bool DisplayObserver::isViewable(unsigned long window) {
    XWindowAttributes attributes;
    return window != 0 && XGetWindowAttributes(m_display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

QSize DisplayObserver::size(unsigned long window) {
    XWindowAttributes attributes;
    // The empty result is Qt's invalid size, -1 × -1, which no real window has.
    if (window == 0 || !XGetWindowAttributes(m_display, window, &attributes))
        return {};
    return {attributes.width, attributes.height};
}

unsigned long DisplayObserver::frontWindow() {
    Window root = 0;
    Window parent = 0;
    WindowList list;
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &list.children, &list.count))
        return 0;
    // The children come bottom first.
    for (unsigned int index = list.count; index > 0; --index) {
        if (isViewable(list.children[index - 1]))
            return list.children[index - 1];
    }
    return 0;
}

// The answer need not be a window: the server may report None (0) or PointerRoot (1).
unsigned long DisplayObserver::inputFocus() {
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(m_display, &focus, &revertTo);
    return focus;
}

unsigned long DisplayObserver::clipboardOwner() {
    return XGetSelectionOwner(m_display, XInternAtom(m_display, "CLIPBOARD", False));
}

unsigned long DisplayObserver::openFocusedWindow() {
    // The window is made once and kept, so later calls raise and focus the same one.
    if (m_ownWindow == 0) {
        m_ownWindow =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1024, 768, 0, 0, 0xFFFFFF);
        XStoreName(m_display, m_ownWindow, "Another program");
    }
    XMapRaised(m_display, m_ownWindow);
    XSync(m_display, False);
    // Focus can only go to a window once the server has mapped it.
    waitUntil([this] { return isViewable(m_ownWindow); });
    // Focusing a window that is not viewable raises BadMatch, which the error handler would report
    // as a test failure. The sync afterwards makes the server handle the request before the caller
    // looks at the focus.
    XSetInputFocus(m_display, m_ownWindow, RevertToParent, CurrentTime);
    XSync(m_display, False);
    return m_ownWindow;
}

void DisplayObserver::askToClose(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window. That client decides whether to close, so callers have to wait for the window to go.
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XSync(m_display, False);
}
