#pragma once

#include "platform/x11/X11ConnectionGuard.h"

#include <QByteArray>
#include <QStringList>
#include <optional>
#include <xcb/xcb.h>

typedef struct _XDisplay Display;
class X11HotKeyBackend;

// Types the paste keystroke into the focused window through XTest: Ctrl+V, or Ctrl+Shift+V in terminals.
// Keys still held (the hot key's modifiers and letter) are released first so the target sees only the chord.
class X11PastePoster {
public:
    // An empty name means $DISPLAY.
    explicit X11PastePoster(const QByteArray& displayName = {});
    ~X11PastePoster();
    X11PastePoster(const X11PastePoster&) = delete;
    X11PastePoster& operator=(const X11PastePoster&) = delete;

    // Asks the server now what the keystroke needs to know (the keys held, the focused window and its class),
    // so that a post() soon after finds the answers there instead of waiting for them.
    void prepare();
    // False when there is no display, it lacks XTEST or it went away. Uses the answers of a prepare() made
    // since the last post.
    bool post();
    // The program's own hot keys on the same display, told of every keystroke so that none of its presses
    // counts as one of theirs.
    void setOwnHotKeys(X11HotKeyBackend* hotKeys) { m_ownHotKeys = hotKeys; }

private:
    // Where the class of the focused window was found: the window itself or an ancestor.
    struct TargetClass {
        unsigned long focus = 0;
        unsigned long classWindow = 0;
        QStringList names;
    };

    struct Questions {
        xcb_query_keymap_cookie_t keymap;
        xcb_get_input_focus_cookie_t focus;
        xcb_get_property_cookie_t activeWindow;
        std::optional<xcb_get_property_cookie_t> lastClass;
    };

    // Drops the answers of a prepare() that no post took.
    void discardQuestions();
    static bool isTerminal(const QStringList& classNames);
    // Also remembers where the class was found, for the next paste.
    bool focusIsTerminal(unsigned long focus, unsigned long activeWindow);
    xcb_get_property_cookie_t requestClass(unsigned long window);
    // Empty when the window has no class, and when it is gone.
    QStringList classNames(xcb_get_property_cookie_t cookie);

    Display* m_display = nullptr;
    // The same connection, for queries whose replies are awaited together.
    xcb_connection_t* m_xcb = nullptr;
    unsigned long m_activeWindow = 0;
    // The focused window of the last paste, when its class came from it or an ancestor.
    std::optional<TargetClass> m_last;
    // Asked by prepare(), not yet answered.
    std::optional<Questions> m_questions;
    X11HotKeyBackend* m_ownHotKeys = nullptr;
    unsigned long m_ownKeystrokesPosted = 0;
    X11ConnectionGuard m_connection;
    bool m_hasTest = false;
};
