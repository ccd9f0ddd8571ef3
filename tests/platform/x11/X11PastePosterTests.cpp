/*
 * Lets X11PastePoster type into a window that records its keys, and compares what arrives with the
 * expected paste chord: Ctrl+Shift+V for terminals, Ctrl+V for other programs. Recorder, held keys
 * and poster each use their own connection, so they meet only in the server, and requests are
 * synced where another connection depends on them. The recorder has to be created first, since
 * keys go to whichever window has the focus at that moment.
 */
#include "platform/x11/X11PastePoster.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/X11MapAndFocus.h"
#include "tests/support/XvfbServer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

struct KeyEvent {
    bool pressed;
    KeySym key;
    // The modifiers as they were just before the event: pressing Ctrl alone reports 0, releasing
    // it reports ControlMask.
    unsigned int state;
};

// The window that has the keyboard focus, recording every key it is sent. Its top-level window carries the
// given WM_CLASS; the focus may sit on a child inside it, as in most toolkits.
class KeyRecorder {
public:
    // With focusChild the keys go to the inner window while the class stays on the outer one, so
    // the poster has to look above the focused window to find it.
    KeyRecorder(const QByteArray& displayName, const char* instance, const char* className, bool focusChild)
        : m_display(XOpenDisplay(displayName.constData())) {
        const Window root = DefaultRootWindow(m_display);
        m_topLevel = XCreateSimpleWindow(m_display, root, 0, 0, 200, 200, 0, 0, 0);
        setClass(instance, className);
        m_target =
            focusChild ? XCreateSimpleWindow(m_display, m_topLevel, 10, 10, 50, 50, 0, 0, 0) : m_topLevel;
        XSelectInput(m_display, m_target, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        // A child is viewable only when its parent is mapped too, and X refuses the focus to a
        // window that is not viewable.
        if (focusChild)
            XMapWindow(m_display, m_topLevel);
        mapAndFocus(m_display, m_target);
    }
    ~KeyRecorder() { XCloseDisplay(m_display); }
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;

    void setClass(const char* instance, const char* className) {
        XClassHint hint{const_cast<char*>(instance), const_cast<char*>(className)};
        XSetClassHint(m_display, m_topLevel, &hint);
        // The poster reads the class over another connection, so the change must have reached the
        // server before the next post.
        XSync(m_display, False);
    }

    // The keys delivered up to the end of a paste chord, which lets go of Ctrl last. The poster sends them
    // without waiting, on a connection of its own, so they may reach the server after this one's requests.
    std::vector<KeyEvent> takeChord() {
        std::vector<KeyEvent> events;
        // Each round takes in whatever has arrived and stops once the newest key event is the
        // release of Ctrl. If that never comes, the wait gives up and the caller gets the events
        // so far. Events are consumed, so the next call sees only the next chord.
        waitUntil([&] {
            XSync(m_display, False);
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                // Other events the window selected, such as its mapping, are dropped. Index 0 asks
                // for the unshifted symbol, so V is XK_v even with Shift down.
                if (event.type == KeyPress || event.type == KeyRelease)
                    events.push_back(
                        {event.type == KeyPress, XLookupKeysym(&event.xkey, 0), event.xkey.state});
            }
            return !events.empty() && !events.back().pressed && events.back().key == XK_Control_L;
        });
        return events;
    }

    // Whether the last keys delivered were the terminal chord, Ctrl+Shift+V.
    bool receivedTerminalChord() {
        const std::vector<KeyEvent> events = takeChord();
        return std::any_of(events.begin(), events.end(), [](const KeyEvent& event) {
            return event.key == XK_v && (event.state & ShiftMask);
        });
    }

private:
    Display* m_display;
    Window m_topLevel = None;
    Window m_target = None;
};

// The user's hand on the keyboard: keys pressed through XTest and not yet let go.
class HeldKeys {
public:
    HeldKeys(const QByteArray& displayName, const std::vector<KeySym>& keys)
        : m_display(XOpenDisplay(displayName.constData())) {
        // Pressed in the order given, which decides the states the recorder sees. This class never
        // releases them; that is left to the poster.
        for (KeySym key : keys)
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime);
        XSync(m_display, False);
    }
    ~HeldKeys() { XCloseDisplay(m_display); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    bool anyKeyDown() {
        // The server reports 256 key codes as one bit each in 32 bytes, so a byte other than zero
        // means some key is down.
        char keys[32] = {};
        XQueryKeymap(m_display, keys);
        for (char byte : keys) {
            if (byte != 0)
                return true;
        }
        return false;
    }

private:
    Display* m_display;
};

TEST(X11PastePoster, ReleasesHeldKeysThenTypesThePasteChord) {
    struct Case {
        const char* instance;
        const char* className;
        bool focusChild;
        bool terminal;
    };
    // "konsole-like" and "Konsolette" only resemble a terminal's name and must get the plain
    // chord. The cases with a child window check that the class is found on the parent for both
    // kinds of program.
    const std::vector<Case> cases = {
        {"gedit", "Gedit", false, false}, {"konsole-like", "Konsolette", true, false},
        {"xterm", "XTerm", false, true},  {"gnome-terminal-server", "Gnome-terminal", true, true},
        {"KITTY", "kitty", false, true},
    };
    for (const Case& window : cases) {
        SCOPED_TRACE(window.className);
        // A new server for each case, so no key, focus or window is left over from the one before.
        XvfbServer server;
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        KeyRecorder recorder(server.display(), window.instance, window.className, window.focusChild);
        // The hot key's modifiers are still down when the paste is posted.
        HeldKeys hand(server.display(), {XK_Shift_L, XK_Alt_L});
        X11PastePoster poster(server.display());
        ASSERT_TRUE(poster.post());

        const unsigned int chordState = ControlMask | (window.terminal ? ShiftMask : 0);
        // The first two entries are the hand's own presses, recorded because the window already
        // has the focus. The poster must then release Shift and Alt before Ctrl goes down, or the
        // program would see Ctrl+Shift+Alt+V. In all there are 8 events for a plain program and 10
        // for a terminal, which adds a press and a release of Shift.
        std::vector<KeyEvent> expected = {
            {true, XK_Shift_L, 0},
            {true, XK_Alt_L, ShiftMask},
            {false, XK_Shift_L, ShiftMask | Mod1Mask},
            {false, XK_Alt_L, Mod1Mask},
            {true, XK_Control_L, 0},
        };
        if (window.terminal)
            expected.push_back({true, XK_Shift_L, ControlMask});
        expected.push_back({true, XK_v, chordState});
        expected.push_back({false, XK_v, chordState});
        if (window.terminal)
            expected.push_back({false, XK_Shift_L, chordState});
        expected.push_back({false, XK_Control_L, ControlMask});

        const std::vector<KeyEvent> events = recorder.takeChord();
        ASSERT_EQ(events.size(), expected.size());
        for (size_t index = 0; index < expected.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(events[index].pressed, expected[index].pressed);
            EXPECT_EQ(events[index].key, expected[index].key);
            EXPECT_EQ(events[index].state, expected[index].state);
        }
        // Neither the keys the hand held nor those of the chord may stay down afterwards.
        EXPECT_FALSE(hand.anyKeyDown());
    }
}

TEST(X11PastePoster, DecidesAgainWhenTheFocusOrTheClassOfItsWindowChanges) {
    XvfbServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11PastePoster poster(server.display());
    KeyRecorder editor(server.display(), "gedit", "Gedit", true);
    ASSERT_TRUE(poster.post());
    EXPECT_FALSE(editor.receivedTerminalChord());
    // Nothing has changed since the first post, so the decision must come out the same.
    ASSERT_TRUE(poster.post());
    EXPECT_FALSE(editor.receivedTerminalChord());

    // The window and the focus stay as they were and only the class differs, so a decision
    // remembered for the window alone would be wrong now.
    editor.setClass("xterm", "XTerm");
    ASSERT_TRUE(poster.post());
    EXPECT_TRUE(editor.receivedTerminalChord());

    // The new window takes the focus from one that counts as a terminal, and the poster must not
    // carry that answer over.
    KeyRecorder other(server.display(), "gedit", "Gedit", true);
    ASSERT_TRUE(poster.post());
    EXPECT_FALSE(other.receivedTerminalChord());
}

TEST(X11PastePoster, ReportsFailureWithoutKeystrokeSupport) {
    XvfbServer serverWithoutTest({QStringLiteral("-extension"), QStringLiteral("XTEST")});
    ASSERT_FALSE(serverWithoutTest.display().isEmpty()) << "Xvfb did not start";
    X11PastePoster withoutTest(serverWithoutTest.display());
    // The server can be reached here but cannot fake keys, and post() has to say so.
    EXPECT_FALSE(withoutTest.post());

    // No connection is possible at all; constructing the poster must still work, with the failure
    // reported by post().
    X11PastePoster withoutDisplay("/nonexistent/keyquill-display:0");
    EXPECT_FALSE(withoutDisplay.post());
}

} // namespace
