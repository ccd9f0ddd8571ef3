/*
 * Tests handing the clipboard to a clipboard manager at exit, on a private Xvfb server for each
 * test. The first two drive X11ClipboardHandOver directly, with and without a manager; the last
 * goes through AppServices and checks that only its own clipboard is handed over. A fake manager
 * counts the save requests and keeps what it read, while a separate X connection checks who owns
 * the selection.
 */
#include "app/AppServices.h"
#include "platform/Pasteboard.h"
#include "platform/x11/X11ClipboardHandOver.h"
#include "platform/x11/X11ClipboardOwner.h"
#include "tests/app/FakeClipboardManager.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

constexpr double handOverSeconds = 20.0;
// Without it the server resets whenever its last client leaves, refusing connections meanwhile.
const QStringList keepRunning{"-noreset"};

// Holds several targets, so that reading them together differs from reading them one by one.
Pasteboard::Item textContents() {
    return {{Pasteboard::plainTextType, "Kept after quitting"},
            {Pasteboard::utf8StringType, "Kept after quitting"},
            {QStringLiteral("text/html"), "<b>Kept</b> after quitting"}};
}

Pasteboard::Item imageContents() {
    // Larger than one request, so it travels in INCR chunks.
    QByteArray image(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes (0, 31, 62 and so on), which does not line up with
    // chunks of a power-of-two size, so a lost or swapped chunk would show in the comparison.
    for (qsizetype index = 0; index < image.size(); ++index)
        image[index] = static_cast<char>(index * 31 % 251);
    return {{Pasteboard::pngType, image}, {Pasteboard::plainTextType, "caption"}};
}

} // namespace

TEST(ClipboardHandOver, TheClipboardManagerSavesEveryTargetWhicheverWayItReads) {
    XvfbServer server(keepRunning);
    ASSERT_FALSE(server.display().isEmpty());
    struct Case {
        const char* name;
        bool readWithMultiple;
        Pasteboard::Item contents;
    };
    const QList<Case> cases{
        {"text, one MULTIPLE request", true, textContents()},
        {"text, one target at a time", false, textContents()},
        {"large image, one MULTIPLE request", true, imageContents()},
        {"large image, one target at a time", false, imageContents()},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The manager must be running before the hand-over object looks for one. Both are created
        // anew in each round, so the request count starts from zero.
        FakeClipboardManager manager(server.display(), testCase.readWithMultiple);
        ASSERT_TRUE(manager.isRunning());
        X11ClipboardHandOver handOver(server.display());
        ASSERT_TRUE(handOver.hasClipboardManager());
        EXPECT_TRUE(handOver.handOver(testCase.contents, handOverSeconds));
        EXPECT_EQ(manager.saveRequests(), 1);
        // Compares all targets with their bytes, so a missing or extra target fails as well.
        EXPECT_EQ(manager.saved(), testCase.contents);
    }
}

TEST(ClipboardHandOver, WithoutAManagerTheClipboardIsLeftAlone) {
    XvfbServer server(keepRunning);
    ASSERT_FALSE(server.display().isEmpty());
    X11ClipboardHandOver handOver(server.display());
    ASSERT_TRUE(handOver.isOpen());
    EXPECT_FALSE(handOver.hasClipboardManager());
    EXPECT_FALSE(handOver.handOver(textContents(), handOverSeconds));
    Display* observer = XOpenDisplay(server.display().constData());
    ASSERT_NE(observer, nullptr);
    // None as the owner shows that the failed hand-over did not leave the selection taken.
    EXPECT_EQ(XGetSelectionOwner(observer, XInternAtom(observer, "CLIPBOARD", False)), None);
    XCloseDisplay(observer);

    EXPECT_FALSE(X11ClipboardHandOver(":no-such-display").isOpen());
}

TEST(ClipboardHandOver, QuittingHandsOverOnlyAClipboardThatKeyquillHolds) {
    XvfbServer server(keepRunning);
    ASSERT_FALSE(server.display().isEmpty());
    // Set before AppServices is built, so that its clipboard opens on the test server.
    qputenv("DISPLAY", server.display());
    ManualScheduler scheduler;
    // The root's own clipboard, on the test's display.
    AppServices services({.scheduler = &scheduler, .livePreferences = false});
    services.openLibrary();
    Pasteboard& pasteboard = services.pasteboard();
    FakeClipboardManager manager(server.display(), true);

    // Makes the program the clipboard's owner, which is the case where the hand-over has to
    // happen.
    ASSERT_TRUE(pasteboard.writeItems({textContents()}, true));
    services.handOverClipboard();
    EXPECT_EQ(manager.saveRequests(), 1);
    EXPECT_EQ(manager.saved(), textContents());

    // Another program's clipboard outlives Keyquill anyway; it is left where it is, even when that program
    // answers at once.
    X11ClipboardOwner other(server.display());
    // Takes the selection away from the program, so the next hand-over has nothing of its own to
    // save.
    ASSERT_TRUE(other.own(textContents(), CurrentTime));
    services.handOverClipboard();
    // Still 1, the request from the first hand-over: the second call sent none.
    EXPECT_EQ(manager.saveRequests(), 1);
    Display* observer = XOpenDisplay(server.display().constData());
    ASSERT_NE(observer, nullptr);
    // The other owner's window must still hold the selection after the call.
    EXPECT_EQ(XGetSelectionOwner(observer, XInternAtom(observer, "CLIPBOARD", False)), other.window());
    XCloseDisplay(observer);
    qunsetenv("DISPLAY");
}
