/*
 * Runs the recorder against a real X server, with key presses made by the xdotool program and a
 * snippet's shortcut grabbed through the X11 backend. A press travels through the server and comes
 * back by the event loop, so the tests wait for its effect before they compare anything. They show
 * that a recording field gets both grabbed shortcuts and ordinary window commands, and that these
 * do their usual work again once it has ended.
 */
#include "controls/HotkeyRecorderView.h"
#include "controls/RecorderField.h"
#include "hotkeys/HotKeyManager.h"
#include "platform/x11/X11HotKeyBackend.h"
#include "tests/support/PasteTargetWindow.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr qint64 gKey = 5, sKey = 1;
constexpr qint64 controlOption = Snippet::controlModifier | Snippet::optionModifier;

// Types through XTest as a keyboard would, while the event loop keeps running.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // If the program cannot be started, the state is NotRunning straight away and this wait
    // succeeds; the error check below catches that case.
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }))
        return false;
    // UnknownError is the value QProcess holds when no error has occurred, so here it means
    // success.
    return process.error() == QProcess::UnknownError && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A snippet on Ctrl+Alt+G grabbed on the X server, and a Keyquill window with a text field, the editor's
// shortcut field for another snippet and a Ctrl+S command, focused.
class RecorderX11Test : public testing::Test {
protected:
    void SetUp() override {
        // Asserted first, since nothing below can work without an X server.
        ASSERT_TRUE(X11HotKeyBackend::isX11Available());
        greeting.label = u"Greeting"_qs;
        greeting.keyCode = gKey;
        greeting.modifiers = controlOption;
        library.store->setSnippets({greeting});
        manager.registerSnippets(library.store->snippets());
        // Shows that the grab succeeded. Otherwise a missing paste could come from a failed
        // registration.
        ASSERT_EQ(manager.registeredCombos().size(), 1u);
        manager.pasteSnippet = [this](const QUuid& id, SnippetStore&) { pasted.push_back(id); };

        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&other);
        layout->addWidget(&recorder);
        save.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        window.addAction(&save);
        QObject::connect(&save, &QAction::triggered, [this] { ++saves; });
        window.show();
        // The window has to be on the screen before it is asked to become active.
        ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
        window.activateWindow();
        // The X server sends typed keys to the focused window, so the tests may not type before
        // this.
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
        other.setFocus(Qt::OtherFocusReason);
    }

    TestLibrary library;
    X11HotKeyBackend backend;
    HotKeyManager manager{backend, library.board, *library.store,
                          [] { return std::optional<WindowShortcut>(); }};
    Snippet greeting = Snippet::makeNew();
    Snippet edited = Snippet::makeNew();
    std::vector<QUuid> pasted;
    int saves = 0;

    QWidget window;
    QLineEdit other{&window};
    QAction save{QStringLiteral("Save Version")};
    // Declared last because it uses the manager, the snippet and the window above; it is also
    // destroyed before them.
    HotkeyRecorderView recorder{
        manager, nullptr, [this] { return edited; }, [this](const Snippet& snippet) { edited = snippet; },
        false,   &window};
};

TEST_F(RecorderX11Test, AGrabbedShortcutPressedWhileRecordingIsRecordedAndNotPasted) {
    recorder.startRecording();
    ASSERT_TRUE(recorder.field()->isRecording());
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+g"}));
    // xdotool may finish before the key event has been handled here, so the result is waited for.
    ASSERT_TRUE(waitUntil([&] { return edited.keyCode.has_value(); }));
    EXPECT_EQ(edited.keyCode, gKey);
    EXPECT_EQ(edited.modifiers, controlOption);
    EXPECT_EQ(recorder.field()->displayString(), u"Ctrl+Alt+G"_qs);
    EXPECT_FALSE(recorder.field()->isRecording());
    EXPECT_TRUE(pasted.empty());
    // The text field had the focus before the recording; no letter may have ended up in it.
    EXPECT_TRUE(other.text().isEmpty());

    // Not recording, the same keys paste the snippet.
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+g"}));
    ASSERT_TRUE(waitUntil([&] { return !pasted.empty(); }));
    EXPECT_EQ(pasted, std::vector<QUuid>{greeting.id});
}

TEST_F(RecorderX11Test, AWindowCommandPressedWhileRecordingIsRecordedAndNotRun) {
    recorder.startRecording();
    // Ctrl+S is not grabbed, so it arrives as an ordinary key event of the window. The field has
    // to take it before the command's shortcut does.
    ASSERT_TRUE(xdotool({"key", "ctrl+s"}));
    ASSERT_TRUE(waitUntil([&] { return edited.keyCode.has_value(); }));
    EXPECT_EQ(edited.keyCode, sKey);
    EXPECT_EQ(edited.modifiers, Snippet::controlModifier);
    EXPECT_EQ(saves, 0);

    // Shift+K is refused: the field keeps recording and takes the next valid combination.
    recorder.startRecording();
    int beeps = 0;
    recorder.field()->beep = [&] { ++beeps; };
    ASSERT_TRUE(xdotool({"key", "shift+k"}));
    ASSERT_TRUE(waitUntil([&] { return beeps == 1; }));
    EXPECT_TRUE(recorder.field()->isRecording());
    ASSERT_TRUE(xdotool({"key", "ctrl+shift+k"}));
    // Waits for the value 40 and not merely for a key: the snippet already holds S, code 1, from
    // the first recording, so has_value() would be true at once.
    ASSERT_TRUE(waitUntil([&] { return edited.keyCode == 40; }));
    EXPECT_EQ(edited.modifiers, Snippet::controlModifier | Snippet::shiftModifier);

    // The recording ended with Ctrl+Shift+K, so the same keys now run the command for the first
    // time.
    ASSERT_TRUE(xdotool({"key", "ctrl+s"}));
    ASSERT_TRUE(waitUntil([&] { return saves == 1; }));
}

TEST_F(RecorderX11Test, SwitchingToAnotherProgramEndsTheRecordingAndItsCapture) {
    std::vector<RecordingEndReason> ends;
    recorder.onRecordingEnded = [&](RecordingEndReason reason) { ends.push_back(reason); };
    recorder.startRecording();
    ASSERT_TRUE(manager.captureID.has_value());

    // Opening this window takes the focus from the recorder's, with no key pressed and no call on
    // the recorder.
    const PasteTargetWindow otherProgram(qgetenv("DISPLAY"));
    ASSERT_TRUE(otherProgram.isOpen());
    ASSERT_TRUE(waitUntil([&] { return !ends.empty(); }));
    EXPECT_EQ(ends, std::vector<RecordingEndReason>{RecordingEndReason::focusTransfer});
    EXPECT_FALSE(recorder.field()->isRecording());
    EXPECT_FALSE(manager.captureID.has_value());

    // The grab works while another program has the focus. With the capture gone, the press pastes
    // and the edited snippet stays without a key.
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+g"}));
    ASSERT_TRUE(waitUntil([&] { return !pasted.empty(); }));
    EXPECT_FALSE(edited.keyCode.has_value());
}

} // namespace
