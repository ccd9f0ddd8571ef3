#include "platform/X11PastePoster.h"

#include "platform/X11ErrorSilencer.h"

#include <QStringList>
#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// Terminals take Ctrl+V as a control character and paste with Ctrl+Shift+V.
const QStringList terminalClasses = {
    QStringLiteral("xterm"),
    QStringLiteral("urxvt"),
    QStringLiteral("gnome-terminal"),
    QStringLiteral("konsole"),
    QStringLiteral("xfce4-terminal"),
    QStringLiteral("alacritty"),
    QStringLiteral("kitty"),
    QStringLiteral("terminator"),
    QStringLiteral("tilix"),
    QStringLiteral("st"),
    QStringLiteral("foot"),
    QStringLiteral("wezterm"),
    QStringLiteral("org.wezfurlong.wezterm"),
};

// The V key by position (evdev code 47 + 8), for layouts that have no Latin v.
constexpr KeyCode vKeyPosition = 55;

} // namespace

X11PastePoster::X11PastePoster(const QByteArray& displayName) {
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (m_display == nullptr)
        return;
    m_connection.watch(m_display);
    X11ErrorSilencer::add(m_display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    m_hasTest = XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor);
}

X11PastePoster::~X11PastePoster() {
    if (m_display == nullptr)
        return;
    m_connection.close();
    X11ErrorSilencer::remove(m_display);
}

bool X11PastePoster::post() {
    if (m_display == nullptr || !m_hasTest || m_connection.isLost())
        return false;
    const KeyCode control = XKeysymToKeycode(m_display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    KeyCode v = XKeysymToKeycode(m_display, XK_v);
    if (v == 0)
        v = vKeyPosition;
    if (control == 0 || shift == 0)
        return false;
    char held[32] = {};
    XQueryKeymap(m_display, held);
    for (int keycode = 0; keycode < 256; ++keycode) {
        if (held[keycode / 8] & (1 << (keycode % 8)))
            XTestFakeKeyEvent(m_display, static_cast<unsigned>(keycode), False, CurrentTime);
    }
    const bool terminal = focusIsTerminal();
    XTestFakeKeyEvent(m_display, control, True, CurrentTime);
    if (terminal)
        XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(m_display, v, True, CurrentTime);
    XTestFakeKeyEvent(m_display, v, False, CurrentTime);
    if (terminal)
        XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
    XTestFakeKeyEvent(m_display, control, False, CurrentTime);
    // Sent at once; waiting for the server to confirm them would only hold up the caller.
    XFlush(m_display);
    return !m_connection.isLost();
}

bool X11PastePoster::focusIsTerminal() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    // The class sits on the application's top-level window: the focused one or one of its ancestors, or,
    // when the window manager focuses its own frame, the active window it names.
    QStringList names;
    for (Window window = focus; window != None && window != PointerRoot && names.isEmpty();) {
        names = classNames(window);
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count))
            break;
        if (children != nullptr)
            XFree(children);
        window = parent == root ? None : parent;
    }
    if (names.isEmpty()) {
        const Atom activeWindow = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), activeWindow, 0, 1, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            count == 1 && format == 32)
            names = classNames(*reinterpret_cast<const Window*>(data));
        if (data != nullptr)
            XFree(data);
    }
    return std::any_of(names.begin(), names.end(), [](const QString& name) {
        return terminalClasses.contains(name, Qt::CaseInsensitive);
    });
}

QStringList X11PastePoster::classNames(unsigned long window) {
    XClassHint hint{};
    if (!XGetClassHint(m_display, window, &hint))
        return {};
    // Programs put their known name in either part: the instance ("xterm") or the class ("Gnome-terminal").
    const QStringList names{QString::fromLocal8Bit(hint.res_name), QString::fromLocal8Bit(hint.res_class)};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}
