#include "app/AppServices.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/QuickPickerShortcut.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "pasting/PasteService.h"
#include "platform/KeyPositionTable.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11WindowActivation.h"
#include "quick_picker/QuickPickerController.h"
#include "tests/app/KeyPressRecorder.h"
#include "tests/app/StandInWindowManager.h"
#include "tests/support/PasteTargetWindow.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/X11TestClient.h"
#include "tests/support/fakes/FakePasteEnvironment.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <bit>
#include <memory>
#include <vector>

// GoogleTest before Xlib, whose macros (None, Bool) would otherwise rewrite its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace keys {
constexpr qint64 j = 38, k = 40, p = 35, v = 9;
constexpr qint64 controlOption = Snippet::controlModifier | Snippet::optionModifier;
} // namespace keys

// The root with its library open, as the launch leaves it.
AppServices& opened(AppServices& services) {
    services.openLibrary();
    return services;
}

Snippet makeSnippet(const QString& label, const QString& text, std::optional<qint64> keyCode = std::nullopt) {
    Snippet snippet = Snippet::makeNew();
    snippet.label = label;
    snippet.text = text;
    if (keyCode) {
        snippet.keyCode = keyCode;
        snippet.modifiers = keys::controlOption;
    }
    return snippet;
}

// xdotool on the test display, typing through XTest as a keyboard would. The event loop keeps running while
// it types, so Keyquill answers the keys as they come.
class Xdotool {
public:
    explicit Xdotool(const QStringList& arguments) { m_process.start(QStringLiteral("xdotool"), arguments); }
    // True once it has typed everything and exited cleanly.
    bool finish() {
        if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }))
            return false;
        return m_process.error() == QProcess::UnknownError &&
               m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

// The keys the server holds down now.
int heldKeyCount(Display* display) {
    char keyBits[32] = {};
    XQueryKeymap(display, keyBits);
    int held = 0;
    for (char byte : keyBits)
        held += std::popcount(static_cast<unsigned char>(byte));
    return held;
}

// Swaps what two keys type while it lives, as a keyboard layout that puts V elsewhere does.
class SwappedKeys {
public:
    SwappedKeys(Display* display, int first, int second)
        : m_display(display), m_first(first), m_second(second) {
        swap();
    }
    ~SwappedKeys() { swap(); }
    SwappedKeys(const SwappedKeys&) = delete;
    SwappedKeys& operator=(const SwappedKeys&) = delete;

private:
    void swap() {
        int firstWidth = 0, secondWidth = 0;
        KeySym* first = XGetKeyboardMapping(m_display, KeyCode(m_first), 1, &firstWidth);
        KeySym* second = XGetKeyboardMapping(m_display, KeyCode(m_second), 1, &secondWidth);
        XChangeKeyboardMapping(m_display, m_first, secondWidth, second, 1);
        XChangeKeyboardMapping(m_display, m_second, firstWidth, first, 1);
        XSync(m_display, False);
        XFree(first);
        XFree(second);
    }

    Display* m_display;
    int m_first;
    int m_second;
};

// Keyquill's hot keys, Quick Picker and paste service as the application's composition root wires them, on
// the real X11 grabs, clipboard, activation requests and keystroke poster, with xdotool
// typing. The library, the status board and the recorded uses belong to the test. Another program's window
// has the keyboard. Xvfb runs no window manager: a stand-in honours activation requests and publishes the
// active window, while Qt focuses its own panel directly, as it does on any display without one.
class HotKeyEndToEndTest : public testing::Test {
protected:
    static QByteArray displayName() { return qgetenv("DISPLAY"); }
    static Display* qtDisplay() {
        return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    }

    void SetUp() override {
        ASSERT_TRUE(X11HotKeyBackend::isX11Available());
        ASSERT_TRUE(pasteboard.isAvailable());
        ASSERT_TRUE(windowManager.isOpen());

        controller.announce = [](const QString&) {};
        environment.use = [this](const QUuid& id, const QString&) { uses.push_back(id); };
        environment.copyOnlyNotice = [this](const QString&) { ++complaints; };
        environment.failureNotice = [this](std::optional<PasteService::SnapshotFailure>) { ++complaints; };
        environment.bell = [this] { ++complaints; };
        environment.sound = [] {};
    }

    void TearDown() override {
        otherClient.setLocks(false, false);
        // The clipboard is put back before the next test starts.
        EXPECT_TRUE(waitUntil([&] { return !service.inFlight(); }));
        EXPECT_EQ(complaints, 0);
        EXPECT_EQ(board.pasteError(), std::nullopt);
    }

    void setLibrary(const QList<Snippet>& snippets) {
        store.setSnippets(snippets);
        manager.registerSnippets(store.snippets());
    }

    // Opens an editor-like window of another program, has the window manager make it the active one, and
    // listens to the keys it is sent.
    void openTarget() {
        targetKeys.reset();
        target = std::make_unique<PasteTargetWindow>(displayName());
        ASSERT_TRUE(target->isOpen());
        const std::optional<unsigned long> window = windowManager.focusedWindow();
        ASSERT_TRUE(window.has_value());
        targetWindow = *window;
        targetKeys = std::make_unique<KeyPressRecorder>(displayName(), targetWindow);
        windows.activate(targetWindow);
        ASSERT_TRUE(waitUntil([&] { return windows.activeWindow() == targetWindow; }));
    }

    // The target saw `count` paste chords and nothing else: no key of a shortcut, nothing typed into the
    // picker, and no modifier still held from the shortcut.
    void expectOnlyPasteChords(int count) {
        const std::vector<KeyPressRecorder::Press> presses = targetKeys->presses();
        EXPECT_EQ(int(presses.size()), count);
        for (const KeyPressRecorder::Press& press : presses) {
            EXPECT_EQ(press.keySym, static_cast<unsigned long>(XK_v));
            EXPECT_EQ(press.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask), unsigned(ControlMask));
        }
        target->pastedText();
        EXPECT_EQ(target->pasteKeystrokes(), count);
    }

    static bool xdotool(const QStringList& arguments) { return Xdotool(arguments).finish(); }

    // Waits for the paste of `text`.
    bool receives(const QString& text) {
        return waitUntil([&] { return target->pastedText() == text.toUtf8(); });
    }

    // The library never saves and the board never polls: neither is what these tests are about.
    TestLibrary library;
    StatusCenter& board = library.board;
    SnippetStore& store = *library.store;

    // The root builds the hot keys and the keystroke poster on the test's display, wired as in the program.
    X11Pasteboard pasteboard{displayName()};
    X11WindowActivation windows{qtDisplay()};
    AppServices services{{.statusBoard = &board,
                          .store = &store,
                          .pasteboard = &pasteboard,
                          .windows = &windows,
                          .livePreferences = false}};
    HotKeyManager& manager = opened(services).hotKeys();
    QuickPickerShortcut& picker = services.quickPickerShortcut();
    PasteService& service = services.pasteService();
    // The root's own surroundings of a paste, but for what the test counts.
    FakePasteEnvironment environment{service};
    QuickPickerController& controller = services.quickPicker();

    // Another application, holding grabs of its own and looking at the keyboard.
    X11TestClient otherClient;
    StandInWindowManager windowManager{displayName()};
    std::unique_ptr<PasteTargetWindow> target;
    unsigned long targetWindow = 0;
    std::unique_ptr<KeyPressRecorder> targetKeys;

    std::vector<QUuid> uses;
    int complaints = 0;
};

TEST_F(HotKeyEndToEndTest, ASnippetShortcutPastesTheSnippetIntoTheFocusedWindow) {
    struct Case {
        const char* name;
        // Held until the target has the paste: Keyquill lets go of the keys itself, and the user's own
        // release comes only afterwards.
        bool heldThroughThePaste;
        bool numLock;
        bool capsLock;
    };
    const std::vector<Case> cases = {
        {"a quick tap", false, false, false},
        {"held through the paste", true, false, false},
        {"held with Num Lock on", true, true, false},
        {"held with Num Lock and Caps Lock on", true, true, true},
    };
    const Snippet greeting = makeSnippet("Greeting", u"Grüße, and thanks ✓"_qs, keys::k);
    setLibrary({makeSnippet("Other", "other text", keys::j), greeting});
    ASSERT_TRUE(board.conflictedSnippetIDs().isEmpty());
    std::vector<int> shortcutKeys = otherClient.modifierKeys(int(keys::controlOption));
    shortcutKeys.push_back(*KeyPositionTable::x11KeyCode(int(keys::k)));

    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        otherClient.setLocks(test.numLock, test.capsLock);
        ASSERT_NO_FATAL_FAILURE(openTarget());
        uses.clear();

        if (test.heldThroughThePaste) {
            otherClient.pressKeys(shortcutKeys);
            ASSERT_TRUE(receives(greeting.text));
            otherClient.releaseKeys(shortcutKeys);
        } else {
            Xdotool press({"key", "ctrl+alt+k"});
            ASSERT_TRUE(receives(greeting.text));
            ASSERT_TRUE(press.finish());
        }
        expectOnlyPasteChords(1);
        EXPECT_EQ(uses, std::vector<QUuid>{greeting.id});
        // Nothing stays down: neither the user's keys nor the paste chord.
        EXPECT_EQ(heldKeyCount(otherClient.display()), 0);
        ASSERT_TRUE(waitUntil([&] { return !service.inFlight(); }));
    }
}

TEST_F(HotKeyEndToEndTest, ThePasteChordKeyquillPostsNeverFiresOneOfItsOwnHotKeys) {
    // With V on the K key, the paste chord Ctrl+V lands on the grab of a snippet's Ctrl+K.
    const int kKey = *KeyPositionTable::x11KeyCode(int(keys::k));
    const int vKey = *KeyPositionTable::x11KeyCode(int(keys::v));
    const SwappedKeys layout(otherClient.display(), kKey, vKey);
    Snippet onK = makeSnippet("On K", "pasted once a press", keys::k);
    onK.modifiers = Snippet::controlModifier;
    setLibrary({onK});
    ASSERT_TRUE(board.invalidShortcutIDs().isEmpty());
    ASSERT_TRUE(board.conflictedSnippetIDs().isEmpty());
    ASSERT_NO_FATAL_FAILURE(openTarget());

    // A second press shows that the hot key still answers once the posted chord has passed.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        otherClient.typeCombination(kKey, int(Snippet::controlModifier));
        ASSERT_TRUE(waitUntil(
            [&] { return int(uses.size()) >= press && !service.inFlight() && service.pendingCount() == 0; }));
        EXPECT_EQ(uses, std::vector<QUuid>(press, onK.id));
    }
}

TEST_F(HotKeyEndToEndTest, AShortcutHeldPastTheAutoRepeatDelayPastesOnce) {
    // Repeats begin after 10 ms, long before the paste keystroke lets go of the keys: every repeat is a press
    // of the whole combination once the keyboard grab has ended.
    otherClient.setAutoRepeat(true, 10, 10);
    const Snippet greeting = makeSnippet("Greeting", "held, pasted once", keys::k);
    setLibrary({greeting});
    ASSERT_NO_FATAL_FAILURE(openTarget());

    Xdotool press({"keydown", "ctrl+alt+k", "sleep", "0.3", "keyup", "ctrl+alt+k"});
    ASSERT_TRUE(receives(greeting.text));
    ASSERT_TRUE(press.finish());
    // A repeat taken for a press would paste again once this paste is done.
    ASSERT_TRUE(waitUntil([&] { return !service.inFlight() && service.pendingCount() == 0; }));
    otherClient.setAutoRepeat(true);
    expectOnlyPasteChords(1);
    EXPECT_EQ(uses, std::vector<QUuid>{greeting.id});
}

TEST_F(HotKeyEndToEndTest, ACombinationAnotherProgramHoldsIsAConflictUntilItLetsGo) {
    const int kKey = *KeyPositionTable::x11KeyCode(int(keys::k));
    const unsigned controlAlt = ControlMask | Mod1Mask;
    ASSERT_EQ(otherClient.grabKey(kKey, controlAlt), Success);

    const Snippet taken = makeSnippet("Taken", "the taken one", keys::k);
    const Snippet free = makeSnippet("Free", "the free one", keys::j);
    setLibrary({taken, free});
    EXPECT_EQ(board.conflictedSnippetIDs(), QSet<QUuid>{taken.id});
    EXPECT_EQ(board.registrationErrorCode(), -9878);

    // The taken combination reaches the other program; the free one pastes.
    ASSERT_NO_FATAL_FAILURE(openTarget());
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+k"}));
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+j"}));
    ASSERT_TRUE(receives(free.text));
    EXPECT_EQ(uses, std::vector<QUuid>{free.id});
    XSync(otherClient.display(), False);
    XEvent event;
    ASSERT_TRUE(XCheckTypedEvent(otherClient.display(), KeyPress, &event));
    EXPECT_EQ(int(event.xkey.keycode), kKey);
    ASSERT_TRUE(waitUntil([&] { return !service.inFlight(); }));

    // Every registration after a failure tries again.
    otherClient.ungrabKey(kKey, controlAlt);
    manager.registerSnippets(store.snippets());
    EXPECT_TRUE(board.conflictedSnippetIDs().isEmpty());
    EXPECT_EQ(board.registrationErrorCode(), 0);
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+k"}));
    ASSERT_TRUE(receives(taken.text));
    expectOnlyPasteChords(2);
    EXPECT_EQ(uses, (std::vector<QUuid>{free.id, taken.id}));
}

TEST_F(HotKeyEndToEndTest, TheQuickPickerFindsWhatIsTypedAndPastesItIntoTheWindowThatWasInFront) {
    const Snippet address = makeSnippet("Address", "12 Main Street");
    setLibrary(
        {makeSnippet("Agenda", "first, second"), address, makeSnippet("Email signature", "Best, Ana")});
    ASSERT_FALSE(picker.registerShortcut(WindowShortcut{keys::p, keys::controlOption}).has_value());
    ASSERT_NO_FATAL_FAILURE(openTarget());

    ASSERT_TRUE(xdotool({"key", "ctrl+alt+p"}));
    ASSERT_TRUE(waitUntil([&] { return controller.isKeyWindow(); }));
    EXPECT_EQ(controller.countLabel().text(), "3 matching snippets");

    ASSERT_TRUE(xdotool({"type", "addr"}));
    ASSERT_TRUE(waitUntil([&] { return controller.searchField().text() == "addr"; }));
    ASSERT_EQ(controller.rowCount(), 1);
    EXPECT_EQ(controller.rowAt(0).id, address.id);
    EXPECT_EQ(controller.countLabel().text(), "1 matching snippet");

    ASSERT_TRUE(xdotool({"key", "Return"}));
    ASSERT_TRUE(receives(address.text));
    EXPECT_FALSE(controller.panel().isVisible());
    // Once when the test made it active, once when the picker gave the keyboard back.
    EXPECT_EQ(windowManager.activationRequests(), (std::vector<unsigned long>{targetWindow, targetWindow}));
    expectOnlyPasteChords(1);
    EXPECT_EQ(uses, std::vector<QUuid>{address.id});
}

TEST_F(HotKeyEndToEndTest, ASnippetShortcutWhileThePickerIsOpenClosesItAndPastesIntoTheWindowThatWasInFront) {
    const Snippet greeting = makeSnippet("Greeting", "Hello there", keys::k);
    setLibrary({greeting});
    ASSERT_FALSE(picker.registerShortcut(WindowShortcut{keys::p, keys::controlOption}).has_value());
    ASSERT_NO_FATAL_FAILURE(openTarget());
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+p"}));
    ASSERT_TRUE(waitUntil([&] { return controller.isKeyWindow(); }));

    ASSERT_TRUE(xdotool({"key", "ctrl+alt+k"}));
    ASSERT_TRUE(receives(greeting.text));
    EXPECT_FALSE(controller.panel().isVisible());
    // Once when the test made it active, once when the picker gave the keyboard back.
    EXPECT_EQ(windowManager.activationRequests(), (std::vector<unsigned long>{targetWindow, targetWindow}));
    expectOnlyPasteChords(1);
    EXPECT_EQ(uses, std::vector<QUuid>{greeting.id});
}

} // namespace
