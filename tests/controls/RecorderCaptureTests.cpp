/*
 * Checks who gets a key press that is registered as a global shortcut while a recorder is open:
 * the recording field or the paste handler. A fake backend delivers the presses, and each test
 * reads the outcome from the edited snippet or from the collected paste ids. Starting a recording
 * puts an id, a window and a hook on the manager, and the tests follow these through capture,
 * Escape, lost focus, another window and destruction of the view. The view clears them at once but
 * tells its host of the end through the event loop, so a test has to run one turn before it reads
 * the reasons.
 */
#include "controls/HotkeyRecorderView.h"
#include "controls/RecorderField.h"
#include "controls/ShortcutSearchRecorder.h"
#include "hotkeys/HotKeyManager.h"
#include "platform/desktop/AccessibilityAnnouncer.h"
#include "tests/controls/KeyPresses.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/SpokenTexts.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Key codes as a snippet stores them, numbered differently from Qt::Key; that is why pressKey() is
// given both.
constexpr int vKey = 9, kKey = 40;
constexpr int controlOption = int(Snippet::controlModifier | Snippet::optionModifier);

// A snippet on Ctrl+Alt+V registered as a global shortcut, and a window with the editor's shortcut field for
// another snippet beside a text field.
class RecorderCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        pasteMe.label = u"Paste me"_qs;
        pasteMe.keyCode = vKey;
        pasteMe.modifiers = controlOption;
        // The store has to hold the snippet before the next line, which registers whatever the
        // store returns.
        library.store->setSnippets({pasteMe});
        manager.registerSnippets(library.store->snippets());
        // Without this grab an empty pasted list later on would prove nothing about the capture.
        ASSERT_TRUE(backend.isGrabbed(vKey, controlOption));
        manager.pasteSnippet = [this](const QUuid& id, SnippetStore&) { pasted.push_back(id); };

        // The view reads and writes the snippet through these two closures, so a recorded
        // combination shows up in edited without a store in between.
        view = std::make_unique<HotkeyRecorderView>(
            manager, &announcer, [this] { return edited; },
            [this](const Snippet& snippet) { edited = snippet; }, false, &window);
        view->onRecordingEnded = [this](RecordingEndReason reason) { ends.push_back(reason); };
        view->field()->beep = [this] { ++beeps; };
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&other);
        layout->addWidget(view.get());
        window.show();
        window.activateWindow();
        // Activation is asynchronous, and a field in an inactive window does not start recording,
        // so the tests must not begin before this holds.
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
        // Begins with the focus outside the recorder, so that starting a recording has to bring it
        // there.
        other.setFocus(Qt::OtherFocusReason);
    }

    void TearDown() override {
        // The view is held by the unique_ptr and is also a child of window. It has to be deleted
        // first, which takes it out of the parent's children; otherwise both would delete it.
        view.reset();
        // Runs what is still queued while the members captured by the callbacks exist.
        nextTurn();
    }

    // Lets the deferred end reports arrive.
    static void nextTurn() { QCoreApplication::processEvents(); }

    TestLibrary library;
    FakeHotKeyBackend backend;
    // Built from references to the backend, the board and the store, so it must stay declared
    // below them.
    HotKeyManager manager{backend, library.board, *library.store,
                          [] { return std::optional<WindowShortcut>(); }};
    AccessibilityAnnouncer announcer;
    Snippet pasteMe = Snippet::makeNew();
    Snippet edited = Snippet::makeNew();
    std::vector<QUuid> pasted;
    std::vector<RecordingEndReason> ends;
    int beeps = 0;

    QWidget window;
    QLineEdit other{&window};
    std::unique_ptr<HotkeyRecorderView> view;
};

TEST_F(RecorderCaptureTest, AGlobalShortcutPressedWhileRecordingIsRecordedAndNotPasted) {
    EXPECT_EQ(view->field()->displayString(), u"Click to set"_qs);
    // Set up before the recording starts, because the prompt is announced during the start.
    const QSignalSpy spoken(&announcer, &AccessibilityAnnouncer::announced);
    view->startRecording();
    ASSERT_TRUE(view->field()->isRecording());
    ASSERT_TRUE(manager.captureID.has_value());
    // The capture is tied to the native window of the recorder, not to the widget.
    EXPECT_EQ(manager.captureWindow, window.windowHandle());
    EXPECT_EQ(spokenTexts(spoken), QStringList{u"Press a shortcut. Escape to cancel."_qs});

    backend.press(vKey, controlOption);
    // No Qt key event is sent in this test, so the combination below can have come only through
    // the manager's capture.
    EXPECT_TRUE(pasted.empty());
    EXPECT_EQ(edited.keyCode, vKey);
    EXPECT_EQ(edited.modifiers, controlOption);
    EXPECT_EQ(view->field()->displayString(), u"Ctrl+Alt+V"_qs);
    EXPECT_FALSE(view->field()->isRecording());
    EXPECT_FALSE(manager.captureID.has_value()) << "the capture ends with the recording";
    EXPECT_FALSE(manager.captureHook);
    EXPECT_TRUE(ends.empty()) << "the host hears of the end on the next turn";
    nextTurn();
    EXPECT_EQ(ends, std::vector<RecordingEndReason>{RecordingEndReason::capture});

    // With the field idle the same press pastes.
    backend.press(vKey, controlOption);
    EXPECT_EQ(pasted, std::vector<QUuid>{pasteMe.id});
}

TEST_F(RecorderCaptureTest, APressWhileTheFieldIsNotTheFocusedOnePastesAsUsual) {
    view->startRecording();
    // The capture is in place, but the field has lost the focus without ending it.
    const std::function<bool(int, int)> hook = manager.captureHook;
    // Moving the focus ends the recording and clears the capture, so its three values are put back
    // by hand, using the hook copied beforehand. This gives a capture that is in place while its
    // field is unfocused.
    other.setFocus(Qt::OtherFocusReason);
    manager.captureID = QUuid::createUuid();
    manager.captureWindow = window.windowHandle();
    manager.captureHook = hook;
    backend.press(vKey, controlOption);
    // The capture does not hold the press back: it is pasted, and the edited snippet stays without
    // a key.
    EXPECT_EQ(pasted, std::vector<QUuid>{pasteMe.id});
    EXPECT_FALSE(edited.keyCode.has_value());
}

TEST_F(RecorderCaptureTest, EscapeAndFocusMovingAwayEndTheCaptureAndLeaveTheShortcut) {
    view->startRecording();
    pressKey(Qt::Key_Escape, Qt::NoModifier, RecorderField::escapeKeyCode);
    EXPECT_FALSE(manager.captureID.has_value());
    // Delivers the first end before the second recording starts, so that both reasons arrive, in
    // order.
    nextTurn();
    view->startRecording();
    ASSERT_TRUE(manager.captureID.has_value());
    other.setFocus(Qt::TabFocusReason);
    // Checked before the event loop runs: the capture is gone as soon as the focus moves, and only
    // the report waits.
    EXPECT_FALSE(manager.captureID.has_value());
    nextTurn();
    EXPECT_EQ(ends, (std::vector<RecordingEndReason>{RecordingEndReason::escape,
                                                     RecordingEndReason::focusTransfer}));
    EXPECT_FALSE(edited.keyCode.has_value());
}

TEST_F(RecorderCaptureTest, AnotherWindowBecomingActiveCancelsTheCapture) {
    view->startRecording();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return elsewhere.isActiveWindow(); }));
    EXPECT_FALSE(view->field()->isRecording());
    EXPECT_FALSE(manager.captureID.has_value());
    nextTurn();
    EXPECT_EQ(ends, std::vector<RecordingEndReason>{RecordingEndReason::focusTransfer});

    // Back in the window, the field does not record until asked.
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    EXPECT_FALSE(view->field()->isRecording());
    backend.press(vKey, controlOption);
    EXPECT_EQ(pasted, std::vector<QUuid>{pasteMe.id});
}

TEST_F(RecorderCaptureTest, ARefusedCombinationFromTheCaptureBeepsAndKeepsRecording) {
    view->startRecording();
    // Calling an empty std::function throws, so the test stops here if no hook was set.
    ASSERT_TRUE(manager.captureHook);
    // True although the combination is refused: the press counts as taken and goes no further.
    // Shift+K fails because Shift alone is not enough of a modifier.
    EXPECT_TRUE(manager.captureHook(kKey, int(Snippet::shiftModifier)));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(view->field()->isRecording());
    EXPECT_TRUE(manager.captureID.has_value());
}

TEST_F(RecorderCaptureTest, RemovingTheViewWhileRecordingEndsTheCaptureWithoutCallingIntoTheGoneHost) {
    view->startRecording();
    view.reset();
    EXPECT_FALSE(manager.captureID.has_value());
    EXPECT_FALSE(manager.captureHook);
    nextTurn();
    // The report that would have followed on this turn is dropped with the view.
    EXPECT_TRUE(ends.empty());
    backend.press(vKey, controlOption);
    EXPECT_EQ(pasted, std::vector<QUuid>{pasteMe.id});
}

TEST_F(RecorderCaptureTest, EndingOneRecorderLeavesACaptureAnotherStartedSince) {
    QWidget secondWindow;
    ShortcutSearchRecorder search(manager, &announcer, &secondWindow);
    secondWindow.show();
    // The search recorder starts by itself in an active window, so activation goes back to the
    // first window before the view records.
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));

    view->startRecording();
    const std::optional<QUuid> first = manager.captureID;
    ASSERT_TRUE(first.has_value());
    // Called on the coordinator directly, since its window is not the active one. The manager
    // holds one capture, so this replaces the view's.
    search.coordinator()->beginCapture(search.field());
    EXPECT_NE(manager.captureID, first);
    EXPECT_EQ(manager.captureID, search.coordinator()->captureID());
    EXPECT_EQ(manager.captureWindow, secondWindow.windowHandle());

    // The view began the capture whose id is in first. That id is no longer the manager's, so
    // ending this recording must leave the newer capture in place.
    view->field()->endRecording(RecordingEndReason::escape);
    EXPECT_EQ(manager.captureID, search.coordinator()->captureID());
    EXPECT_TRUE(manager.captureHook);
    search.coordinator()->endCapture();
    EXPECT_FALSE(manager.captureID.has_value());
}

// A recorder sounds the bell its manager was handed, so no folder below the composition root reaches the X
// server for it; a refused combination rings it once and the recording goes on.
TEST_F(RecorderCaptureTest, ARefusedCombinationRingsTheManagersBell) {
    int managerBeeps = 0;
    manager.refusalBeep = [&] { ++managerBeeps; };
    QWidget searchWindow;
    auto* search = new ShortcutSearchRecorder(manager, &announcer, &searchWindow);
    new QVBoxLayout(&searchWindow);
    searchWindow.layout()->addWidget(search);
    searchWindow.show();
    searchWindow.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return search->field()->isRecording(); }));
    // V with no modifiers is refused. No beep was set on this field, so the sound has to come from
    // the manager's.
    search->field()->acceptCombo(int(vKey), 0);
    EXPECT_EQ(managerBeeps, 1);
    EXPECT_TRUE(search->field()->isRecording());
}

TEST(ShortcutSearchRecorder, RecordsAsSoonAsShownAndHandsTheComboToTheWindow) {
    TestLibrary library;
    FakeHotKeyBackend backend;
    HotKeyManager manager{backend, library.board, *library.store,
                          [] { return std::optional<WindowShortcut>(); }};
    QWidget window;
    // Recording works without an announcer; null is passed here.
    auto* search = new ShortcutSearchRecorder(manager, nullptr, &window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(search);
    std::vector<std::pair<int, int>> found;
    std::vector<RecordingEndReason> ends;
    search->onCombo = [&](int keyCode, int modifiers) { found.emplace_back(keyCode, modifiers); };
    search->onEnd = [&](RecordingEndReason reason) { ends.push_back(reason); };
    EXPECT_EQ(search->field()->recordingPrompt(), u"Press a shortcut…"_qs);
    EXPECT_EQ(search->field()->accessibleName(), u"Find by Shortcut"_qs);

    window.show();
    window.activateWindow();
    // Nothing asks for a recording: showing the recorder in an active window is enough.
    ASSERT_TRUE(waitUntil([&] { return search->field()->isRecording(); }));
    EXPECT_EQ(manager.captureID, search->coordinator()->captureID());
    pressKey(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, kKey);
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{
                         {kKey, int(Snippet::controlModifier | Snippet::shiftModifier)}}));
    // The combination is handed over during the key press, while the end arrives on a later turn
    // and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector<RecordingEndReason>{RecordingEndReason::capture});
}

} // namespace
