/*
 * Checks what keys, a double click, loss of focus and global hot keys do to the open picker, from
 * the event to the window that gets the keyboard back and the paste that follows. Opening the
 * panel, accepting a row and closing it form one path: the window active before is remembered, the
 * panel hides, that window is activated, and then the paste is asked for. The rig records
 * activations and pastes in lists that grow through a test, so their order and length are part of
 * what is compared. Most tests start from the fixture's open panel; those that need several
 * panels, or a particular way of opening, build the rig themselves.
 */
#include "tests/quick_picker/QuickPickerRig.h"

#include <QCursor>
#include <QInputMethodEvent>
#include <QWidget>
#include <gtest/gtest.h>

using namespace keys;

namespace {

QList<Snippet> threeSnippets() {
    // The queries used below depend on these words: "re" is in the first two snippets, in label or
    // text, and "ag" is in "Agenda" alone.
    return {pickerSnippet("Email signature", "Best regards", s, option | command),
            pickerSnippet("Address", "12 Main Street"), pickerSnippet("Agenda", "Monday", j, command)};
}

// The panel open on three snippets, the first selected.
class QuickPickerKeys : public testing::Test {
protected:
    void SetUp() override {
        rig.setLibrary(threeSnippets());
        rig.open();
    }

    // Holds only while the test has not yet pasted or closed the panel, because the two lists are
    // not cleared between checks.
    void expectNothingHappened() {
        EXPECT_TRUE(rig.controller.isKeyWindow());
        EXPECT_TRUE(rig.pastes.empty());
        EXPECT_TRUE(rig.windows.activated.empty());
    }

    QuickPickerRig rig;
};

TEST(QuickPickerAccept, ReturnAndEnterPasteIntoTheWindowThatWasActiveBefore) {
    struct Case {
        const char* name;
        std::function<void(QuickPickerRig&)> press;
    };
    const std::vector<Case> cases = {
        {"Return in the search field", [](QuickPickerRig& r) { r.key(Qt::Key_Return); }},
        {"keypad Enter in the search field",
         [](QuickPickerRig& r) { r.key(Qt::Key_Enter, Qt::KeypadModifier); }},
        {"Return on the panel", [](QuickPickerRig& r) { r.panelKey(Qt::Key_Return); }},
        {"keypad Enter on the panel",
         [](QuickPickerRig& r) { r.panelKey(Qt::Key_Enter, Qt::KeypadModifier); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QuickPickerRig rig;
        rig.setLibrary(threeSnippets());
        rig.open();
        // Moves off the first row, so that pasting "Address" shows that the selection was used and
        // not simply the top match.
        rig.key(Qt::Key_Down);
        // The fake desktop forgets its active window once the picker is open. The editor can then
        // be in the paste record only if the picker had remembered it at opening and activated it
        // again before asking for the paste.
        rig.windows.active.reset();
        test.press(rig);
        EXPECT_FALSE(rig.controller.panel().isVisible());
        EXPECT_EQ(rig.windows.activated, std::vector<quint64>{QuickPickerRig::editorWindow});
        // Stops the test here when nothing was pasted, before pastes[0] is read.
        ASSERT_EQ(rig.pastes.size(), 1u);
        EXPECT_EQ(rig.pastes[0].label, "Address");
        // The keyboard was back in the editor before the paste was asked for.
        EXPECT_EQ(rig.pastes[0].activeWindow, QuickPickerRig::editorWindow);
    }
}

TEST_F(QuickPickerKeys, ModifiedKeysOnThePanelAreSwallowed) {
    // A plain Down does work on the panel. It also puts the selection on the middle row, where a
    // modified Up or Down that slipped through would move it visibly.
    rig.panelKey(Qt::Key_Down);
    ASSERT_EQ(rig.selectedLabel(), "Address");
    // The keypad flag alone is not a modifier in this sense, since keypad Enter pastes in the test
    // above; together with Control it is.
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> swallowed = {
        {Qt::Key_Return, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::MetaModifier},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
        {Qt::Key_Down, Qt::MetaModifier},
        {Qt::Key_Up, Qt::AltModifier},
        {Qt::Key_Escape, Qt::ShiftModifier},
    };
    // Drops what the plain Down announced, so the final check covers the modified keys alone.
    rig.announced.clear();
    for (const auto& [key, modifiers] : swallowed) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        rig.panelKey(key, modifiers);
        expectNothingHappened();
        EXPECT_EQ(rig.selectedLabel(), "Address");
    }
    EXPECT_TRUE(rig.announced.isEmpty());
}

TEST_F(QuickPickerKeys, ModifiedKeysInTheSearchFieldKeepTheirTextBehaviour) {
    rig.type("re");
    ASSERT_EQ(rig.rowLabels(), (QStringList{"Email signature", "Address"}));
    rig.key(Qt::Key_Return, Qt::ShiftModifier);
    rig.key(Qt::Key_Down, Qt::MetaModifier);
    rig.key(Qt::Key_Escape, Qt::ShiftModifier);
    expectNothingHappened();
    EXPECT_EQ(rig.selectedLabel(), "Email signature");
    // Shift-Left still selects text in the field.
    rig.key(Qt::Key_Left, Qt::ShiftModifier);
    // The cursor stands after "re", so one step to the left selects just the "e". The modified
    // keys sent before must have left both text and cursor alone.
    EXPECT_EQ(rig.controller.searchField().selectedText(), "e");
}

TEST_F(QuickPickerKeys, KeysGoToTheInputMethodWhileItComposes) {
    // Puts "ag" into the field as text still being composed, which Qt keeps apart from the field's
    // text().
    QInputMethodEvent composing(QStringLiteral("ag"), {});
    QCoreApplication::sendEvent(&rig.controller.searchField(), &composing);
    rig.key(Qt::Key_Return);
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Escape);
    expectNothingHappened();
    // A search for "ag" would have selected "Agenda", so the unchanged selection shows that
    // composed text is not used as a query yet, and that Down did not move.
    EXPECT_EQ(rig.selectedLabel(), "Email signature");

    // An event with a commit string and no text in composition ends the composing: "ag" becomes
    // real field text, the list is filtered, and the next Return belongs to the picker again.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("ag"));
    QCoreApplication::sendEvent(&rig.controller.searchField(), &committed);
    EXPECT_EQ(rig.rowLabels(), QStringList{"Agenda"});
    rig.key(Qt::Key_Return);
    ASSERT_EQ(rig.pastes.size(), 1u);
    EXPECT_EQ(rig.pastes[0].label, "Agenda");
}

TEST_F(QuickPickerKeys, EscapeHandsTheKeyboardBackAndTheNextShowingStartsOver) {
    rig.type("ag");
    rig.key(Qt::Key_Escape);
    EXPECT_FALSE(rig.controller.panel().isVisible());
    EXPECT_EQ(rig.windows.activated, std::vector<quint64>{QuickPickerRig::editorWindow});
    EXPECT_TRUE(rig.pastes.empty());
    // The query stays until the panel is shown again.
    EXPECT_EQ(rig.controller.searchField().text(), "ag");

    // Another window is active before the second showing, so the picker has to remember it afresh;
    // a handle kept from the first time would send the keyboard to the editor.
    rig.windows.active = 0x4200001;
    rig.announced.clear();
    rig.open(true);
    EXPECT_EQ(rig.controller.searchField().text(), QString());
    EXPECT_EQ(rig.rowLabels(), (QStringList{"Email signature", "Address", "Agenda"}));
    EXPECT_EQ(rig.announced, (QStringList{"3 matching snippets", "Email signature, shortcut Alt-Super-S"}));
    rig.panelKey(Qt::Key_Escape);
    EXPECT_FALSE(rig.controller.panel().isVisible());
    // The list still holds the activation from the first Escape, so the second window is its
    // second entry.
    EXPECT_EQ(rig.windows.activated, (std::vector<quint64>{QuickPickerRig::editorWindow, 0x4200001}));
}

TEST_F(QuickPickerKeys, AcceptDoesNothingUnlessThePanelHoldsTheKeyboard) {
    // Showing another window takes the keyboard from the panel at once, because the test program
    // delivers window events synchronously.
    QWidget other;
    other.show();
    // Losing the keyboard hides the panel and leaves the keyboard where the user put it.
    EXPECT_FALSE(rig.controller.panel().isVisible());
    // Unlike Escape, this way of closing must not activate the remembered window, or it would pull
    // the user back out of the one just chosen.
    EXPECT_TRUE(rig.windows.activated.empty());
    // A row is still selected, so the calls below paste nothing because the panel lacks the
    // keyboard and not because there is nothing to paste.
    ASSERT_EQ(rig.selectedLabel(), "Email signature");

    rig.controller.accept();
    rig.controller.acceptSelection();
    // The command is reported as handled even though no paste follows.
    EXPECT_TRUE(rig.controller.handleCommand(QuickPickerPanel::Command::insertNewline));
    EXPECT_TRUE(rig.pastes.empty());
    EXPECT_FALSE(rig.controller.isKeyWindow());
}

TEST_F(QuickPickerKeys, DoubleClickPastesTheRowClicked) {
    QTableView& table = rig.controller.table();
    // Row 1, while row 0 is the selected one: the paste must follow the click. The point is in
    // viewport coordinates and is mapped to the panel below, because the click is sent to the
    // panel's window.
    const QPoint second = table.visualRect(table.model()->index(1, 0)).center();
    QTest::mouseDClick(rig.controller.panel().windowHandle(), Qt::LeftButton, {},
                       table.viewport()->mapTo(&rig.controller.panel(), second));
    ASSERT_EQ(rig.pastes.size(), 1u);
    EXPECT_EQ(rig.pastes[0].label, "Address");
    EXPECT_FALSE(rig.controller.panel().isVisible());
}

TEST(QuickPickerPlacement, ShowsCentredOnTheScreenUnderTheMouse) {
    QuickPickerRig rig;
    struct Case {
        const char* name;
        QPoint mouse;
        // Half of the space left over on the screen, plus the screen's own corner: on the right
        // 1000 + (1280 - 440) / 2 = 1420 and (800 - 320) / 2 = 240, on the left (1000 - 440) / 2 =
        // 280 and (700 - 320) / 2 = 190.
        QPoint origin;
    };
    // Screens: 1000 x 700 at the origin and 1280 x 800 to its right; the panel is 440 x 320.
    const std::vector<Case> cases = {
        {"right screen", {1500, 300}, {1420, 240}},
        {"left screen", {10, 690}, {280, 190}},
        {"no screen there keeps the last place", {5000, 5000}, {280, 190}},
    };
    // One rig serves all cases, and the last one needs the order: (5000, 5000) is on neither
    // screen, so the panel stays where the left-screen case put it.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QCursor::setPos(test.mouse);
        rig.controller.toggle();
        EXPECT_EQ(rig.controller.panel().pos(), test.origin);
        rig.controller.toggle();
        EXPECT_FALSE(rig.controller.panel().isVisible());
    }
}

TEST(QuickPickerHotKeys, ThePickerShortcutTogglesThePanelUnlessARecorderTakesIt) {
    QuickPickerRig rig;
    // The rig does not join the hot key to the controller, so the test does it itself.
    QObject::connect(&rig.hotKeys.picker, &ShortcutHotKey::pressed, &rig.controller,
                     &QuickPickerController::toggle);
    rig.setLibrary({pickerSnippet("One", "x"), pickerSnippet("Two", "x")});
    ASSERT_FALSE(rig.hotKeys.picker.registerShortcut(WindowShortcut{p, option | command}).has_value());

    rig.hotKeys.press(p, option | command);
    EXPECT_TRUE(rig.controller.isKeyWindow());
    // Leaves a query behind; the third press must show both snippets again.
    rig.type("two");
    rig.hotKeys.press(p, option | command);
    EXPECT_FALSE(rig.controller.panel().isVisible());
    rig.hotKeys.press(p, option | command);
    EXPECT_EQ(rig.rowLabels(), (QStringList{"One", "Two"}));
    // Hides the panel before the recorder appears, so a press that got past the recorder would
    // show it.
    rig.hotKeys.press(p, option | command);

    QWidget recorder;
    recorder.show();
    // The capture below names this window, so it has to hold the focus before the hot key is
    // pressed.
    ASSERT_EQ(QGuiApplication::focusWindow(), recorder.windowHandle());
    std::vector<std::pair<int, int>> captured;
    rig.hotKeys.manager.captureID = QUuid::createUuid();
    rig.hotKeys.manager.captureWindow = recorder.windowHandle();
    // Returning true claims the key press. The hook gets key code and modifiers as plain integers,
    // hence the casts in the comparison.
    rig.hotKeys.manager.captureHook = [&](int keyCode, int modifiers) {
        captured.emplace_back(keyCode, modifiers);
        return true;
    };
    rig.hotKeys.press(p, option | command);
    EXPECT_FALSE(rig.controller.panel().isVisible());
    EXPECT_EQ(captured, (std::vector<std::pair<int, int>>{{int(p), int(option | command)}}));
}

TEST(QuickPickerHotKeys, ASnippetHotKeyHidesThePickerAndPastesWhereTheUserWas) {
    QuickPickerRig rig;
    HotKeyManager& manager = rig.hotKeys.manager;
    // The manager knows the picker only through these two callbacks: one asks whether the panel
    // has the keyboard, the other hides it.
    manager.orderOutQuickPicker = [&] { rig.controller.orderOut(); };
    manager.quickPickerIsKeyWindow = [&] { return rig.controller.isKeyWindow(); };
    rig.hotKeys.setLibrary({pickerSnippet("Signature", "x", k, command)});
    rig.open();

    rig.hotKeys.press(k, command);
    EXPECT_FALSE(rig.controller.panel().isVisible());
    EXPECT_EQ(rig.windows.activated, std::vector<quint64>{QuickPickerRig::editorWindow});
    // This paste is made by the hot-key side, so it is looked up by id in hotKeys.pasted and not
    // in the picker's own list.
    EXPECT_EQ(rig.hotKeys.pasted, std::vector<QUuid>{rig.hotKeys.store->snippets().at(0).id});
}

} // namespace
