/*
 * Runs X11WindowActivation against a private X server over two connections: one is handed to the
 * class, the other plays the window manager. One test writes the active window property on the
 * root and reads it back through activeWindow(); another calls activate() and looks for the
 * ClientMessage on the manager's connection. The server handles the two connections independently,
 * so each side syncs before the other one looks.
 */
#include "platform/x11/X11WindowActivation.h"
#include "tests/support/XvfbServer.h"

// GoogleTest before Xlib, whose macros (None, Bool) would otherwise rewrite its names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A private X server with two clients: ours, and a stand-in window manager that publishes the active window
// and receives activation requests as a real one does (it holds the root's redirect).
class X11WindowActivationTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(server.display().isEmpty());
        ours = XOpenDisplay(server.display().constData());
        manager = XOpenDisplay(server.display().constData());
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(manager, nullptr);
        root = DefaultRootWindow(manager);
        activeAtom = XInternAtom(manager, "_NET_ACTIVE_WINDOW", False);
        XSelectInput(manager, root, SubstructureRedirectMask);
        editor = XCreateSimpleWindow(manager, root, 0, 0, 10, 10, 0, 0, 0);
        XSync(manager, False);
    }

    void TearDown() override {
        // TearDown runs even when an assertion in SetUp failed, so either connection may still be
        // null.
        if (ours != nullptr)
            XCloseDisplay(ours);
        if (manager != nullptr)
            XCloseDisplay(manager);
    }

    void publishActive(Window window) {
        // Xlib reads format 32 data as an array of long, 64 bits wide on LP64 systems, hence the
        // copy.
        const unsigned long value = window;
        XChangeProperty(manager, root, activeAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(manager, False);
    }

    XvfbServer server;
    Display* ours = nullptr;
    Display* manager = nullptr;
    Window root = 0;
    Window editor = 0;
    Atom activeAtom = 0;
};

TEST_F(X11WindowActivationTest, ReadsTheActiveWindowTheWindowManagerPublishes) {
    X11WindowActivation windows(ours);
    EXPECT_EQ(windows.activeWindow(), std::nullopt);
    publishActive(editor);
    EXPECT_EQ(windows.activeWindow(), quint64(editor));
    publishActive(None);
    EXPECT_EQ(windows.activeWindow(), std::nullopt);
}

TEST_F(X11WindowActivationTest, AsksTheWindowManagerToActivateAsAUserActionWould) {
    X11WindowActivation windows(ours);
    windows.activate(editor);
    // XCheckTypedEvent doesn't wait: the first sync gets the request to the server, the second
    // brings the event into the manager's queue.
    XSync(ours, False);
    XSync(manager, False);

    XEvent event{};
    ASSERT_TRUE(XCheckTypedEvent(manager, ClientMessage, &event));
    EXPECT_EQ(event.xclient.window, editor);
    EXPECT_EQ(event.xclient.message_type, activeAtom);
    EXPECT_EQ(event.xclient.format, 32);
    // The source indication: 2 stands for a direct user action, 1 for an ordinary application.
    EXPECT_EQ(event.xclient.data.l[0], 2);
    EXPECT_FALSE(XCheckTypedEvent(manager, ClientMessage, &event));
}

TEST(X11WindowActivation, WithoutADisplayKnowsNoWindowAndActivatesNothing) {
    X11WindowActivation windows(nullptr);
    EXPECT_EQ(windows.activeWindow(), std::nullopt);
    windows.activate(42);
}

} // namespace
