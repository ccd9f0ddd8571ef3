#include "platform/x11/X11PastePoster.h"

#include "platform/x11/X11ErrorSilencer.h"
#include "platform/x11/X11HotKeyBackend.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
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
// Longer than any class name a program sets, in 32-bit units.
constexpr uint32_t classLength = 256;

} // namespace

X11PastePoster::X11PastePoster(const QByteArray& displayName) {
    m_display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (m_display == nullptr)
        return;
    m_connection.watch(m_display);
    m_xcb = XGetXCBConnection(m_display);
    X11ErrorSilencer::add(m_display);
    m_activeWindow = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    m_ownKeystrokesPosted = XInternAtom(m_display, X11HotKeyBackend::ownKeystrokesPostedAtom, False);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    m_hasTest = XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor);
}

X11PastePoster::~X11PastePoster() {
    if (m_display == nullptr)
        return;
    m_connection.close();
    X11ErrorSilencer::remove(m_display);
}

void X11PastePoster::prepare() {
    if (m_display == nullptr || !m_hasTest || m_connection.isLost())
        return;
    discardQuestions();
    // Asked together: every round trip here delays the paste. Pasting again into the window of the last
    // paste is the usual case: its class, asked now, tells at once whether that window is still the one it
    // was.
    m_questions =
        Questions{xcb_query_keymap(m_xcb), xcb_get_input_focus(m_xcb),
                  xcb_get_property(m_xcb, 0, static_cast<xcb_window_t>(DefaultRootWindow(m_display)),
                                   m_activeWindow, XCB_ATOM_WINDOW, 0, 1),
                  m_last ? std::optional(requestClass(m_last->classWindow)) : std::nullopt};
    xcb_flush(m_xcb);
}

bool X11PastePoster::post() {
    if (m_display == nullptr || !m_hasTest || m_connection.isLost())
        return false;
    const KeyCode control = XKeysymToKeycode(m_display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    KeyCode v = XKeysymToKeycode(m_display, XK_v);
    if (v == 0)
        v = vKeyPosition;
    if (control == 0 || shift == 0) {
        discardQuestions();
        return false;
    }
    if (!m_questions)
        prepare();
    const Questions questions = *std::exchange(m_questions, std::nullopt);
    const unsigned long ownKeystrokesEnd = m_ownHotKeys != nullptr ? m_ownHotKeys->beginOwnKeystrokes() : 0;
    xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(m_xcb, questions.keymap, nullptr);
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(m_xcb, questions.focus, nullptr);
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* active = xcb_get_property_reply(m_xcb, questions.activeWindow, &error);
    free(error);
    if (keymap != nullptr) {
        for (int keycode = 0; keycode < 256; ++keycode) {
            if (keymap->keys[keycode / 8] & (1 << (keycode % 8)))
                XTestFakeKeyEvent(m_display, static_cast<unsigned>(keycode), False, CurrentTime);
        }
    }
    xcb_window_t activeWindow = XCB_NONE;
    if (active != nullptr && active->format == 32 && xcb_get_property_value_length(active) == 4)
        activeWindow = *static_cast<const xcb_window_t*>(xcb_get_property_value(active));
    const xcb_window_t focused = focus != nullptr ? focus->focus : XCB_NONE;
    const QStringList lastClass = questions.lastClass ? classNames(*questions.lastClass) : QStringList();
    const bool sameWindow = m_last && m_last->focus == focused && m_last->names == lastClass;
    const bool terminal = sameWindow ? isTerminal(lastClass) : focusIsTerminal(focused, activeWindow);
    free(keymap);
    free(focus);
    free(active);
    XTestFakeKeyEvent(m_display, control, True, CurrentTime);
    if (terminal)
        XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(m_display, v, True, CurrentTime);
    XTestFakeKeyEvent(m_display, v, False, CurrentTime);
    if (terminal)
        XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
    XTestFakeKeyEvent(m_display, control, False, CurrentTime);
    if (ownKeystrokesEnd != 0) {
        // The server acts on the fake keys before it reads this, so the hot keys hear it after any press
        // the chord set off.
        XEvent end{};
        end.xclient.type = ClientMessage;
        end.xclient.window = ownKeystrokesEnd;
        end.xclient.message_type = m_ownKeystrokesPosted;
        end.xclient.format = 32;
        XSendEvent(m_display, ownKeystrokesEnd, False, NoEventMask, &end);
    }
    // Sent at once; waiting for the server to confirm them would only hold up the caller.
    XFlush(m_display);
    const bool posted = !m_connection.isLost();
    if (!posted && ownKeystrokesEnd != 0)
        m_ownHotKeys->abandonOwnKeystrokes();
    return posted;
}

void X11PastePoster::discardQuestions() {
    if (!m_questions)
        return;
    xcb_discard_reply(m_xcb, m_questions->keymap.sequence);
    xcb_discard_reply(m_xcb, m_questions->focus.sequence);
    xcb_discard_reply(m_xcb, m_questions->activeWindow.sequence);
    if (m_questions->lastClass)
        xcb_discard_reply(m_xcb, m_questions->lastClass->sequence);
    m_questions.reset();
}

bool X11PastePoster::focusIsTerminal(unsigned long focus, unsigned long activeWindow) {
    // The class sits on the application's top-level window: the focused one or one of its ancestors, or,
    // when the window manager focuses its own frame, the active window it names. Each step up asks for the
    // class and the parent together.
    QStringList names;
    m_last.reset();
    for (xcb_window_t window = static_cast<xcb_window_t>(focus);
         window != XCB_NONE && window != PointerRoot && names.isEmpty();) {
        const xcb_get_property_cookie_t classCookie = requestClass(window);
        const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(m_xcb, window);
        names = classNames(classCookie);
        if (!names.isEmpty())
            m_last = TargetClass{focus, window, names};
        // A window that went away ends the walk; its error is dropped here.
        xcb_generic_error_t* error = nullptr;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_xcb, treeCookie, &error);
        free(error);
        window = tree == nullptr || tree->parent == tree->root ? XCB_NONE : tree->parent;
        free(tree);
    }
    if (names.isEmpty() && activeWindow != XCB_NONE)
        names = classNames(requestClass(static_cast<xcb_window_t>(activeWindow)));
    return isTerminal(names);
}

bool X11PastePoster::isTerminal(const QStringList& classNames) {
    return std::any_of(classNames.begin(), classNames.end(), [](const QString& name) {
        return terminalClasses.contains(name, Qt::CaseInsensitive);
    });
}

xcb_get_property_cookie_t X11PastePoster::requestClass(unsigned long window) {
    return xcb_get_property(m_xcb, 0, static_cast<xcb_window_t>(window), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                            0, classLength);
}

QStringList X11PastePoster::classNames(xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_xcb, cookie, &error);
    free(error);
    if (reply == nullptr)
        return {};
    // Two strings, each ending in a null: the instance ("xterm") and the class ("Gnome-terminal"). Programs
    // put their known name in either part.
    QStringList names;
    if (reply->format == 8 && xcb_get_property_value_length(reply) > 0) {
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        const QList<QByteArray> parts = value.split('\0');
        for (qsizetype index = 0; index < std::min<qsizetype>(parts.size(), 2); ++index)
            names.append(QString::fromLocal8Bit(parts[index]));
    }
    free(reply);
    return names;
}
