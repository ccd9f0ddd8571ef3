/*
 * Tests the recording field by itself, without a global shortcut manager: which presses it
 * records, which it refuses with a beep, and what ends a recording. The fixture places it in an
 * active window beside a text field and two menu commands and gathers its callbacks in lists and
 * counters. Focus from a click starts a recording, and a valid combination, Escape or loss of the
 * focus ends it. The tests after these cover the accessible texts, the deferred start and the
 * fitting of the text, and the last one saves pictures of the field in both palettes.
 */
#include "controls/RecorderField.h"
#include "library/Snippet.h"
#include "tests/controls/KeyPresses.h"
#include "tests/controls/Palettes.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QAccessible>
#include <QAction>
#include <QFontInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace keys {
// The numbers a snippet stores for its keys. They are unrelated to the Qt::Key values passed
// beside them in the tests.
constexpr int s = 1, n = 45, k = 40, g = 5, v = 9, tab = 48, f5 = 96;
constexpr int command = int(Snippet::commandModifier), shift = int(Snippet::shiftModifier),
              option = int(Snippet::optionModifier), control = int(Snippet::controlModifier);
} // namespace keys

struct Combo {
    int keyCode;
    int modifiers;
    // Lets EXPECT_EQ compare whole vectors, so order and number of the reports are checked too.
    bool operator==(const Combo&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Combo.
// Key 40 with modifiers 256 prints as {40, 0x100}; std::dec puts the stream back so that later
// numbers are not printed in hexadecimal.
void PrintTo(const Combo& combo, std::ostream* out) {
    *out << "{" << combo.keyCode << ", 0x" << std::hex << combo.modifiers << std::dec << "}";
}

// A window with a text field, the recorder and two menu shortcuts, active and showing.
class RecorderFieldTest : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&other);
        layout->addWidget(&field);
        save.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        newSnippet.setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
        window.addAction(&save);
        window.addAction(&newSnippet);
        // Both commands raise the same counter, so zero means that neither ran.
        QObject::connect(&save, &QAction::triggered, [this] { ++actionsRun; });
        QObject::connect(&newSnippet, &QAction::triggered, [this] { ++actionsRun; });

        field.onCombo = [this](int keyCode, int modifiers) { combos.push_back({keyCode, modifiers}); };
        field.onRecordingEnded = [this](RecordingEndReason reason) { ends.push_back(reason); };
        field.onRecordingBegan = [this] { ++begins; };
        field.beep = [this] { ++beeps; };
        window.show();
        window.activateWindow();
        // The field records only in an active window, and activation takes a few turns of the
        // event loop.
        ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
        other.setFocus(Qt::OtherFocusReason);
    }

    // The field must not have the focus already: setting it again sends no focus event, and no
    // recording would start. A failed ASSERT leaves only this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void startRecording() {
        field.setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(field.isRecording());
    }

    // Declared before its child widgets, so that they are destroyed first and the window does not
    // try to delete members.
    QWidget window;
    QLineEdit other{&window};
    RecorderField field{&window};
    QAction save{QStringLiteral("Save Version")};
    QAction newSnippet{QStringLiteral("New Snippet")};
    std::vector<Combo> combos;
    std::vector<RecordingEndReason> ends;
    int begins = 0;
    int beeps = 0;
    int actionsRun = 0;
};

TEST_F(RecorderFieldTest, AcceptsOnlyCombinationsWithCtrlAltOrSuperOnASupportedKey) {
    // An empty keyCode means the press is sent without one, and an empty recorded means nothing
    // may be reported. The beeps tell a refused key (1) from a modifier still being held on the
    // way to a combination (0).
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> keyCode;
        std::optional<Combo> recorded;
        int beeps;
    };
    // Two conditions meet here. Shift+K has a key code but none of Ctrl, Alt or Super, so it
    // beeps; Ctrl+Caps Lock has the modifier but no key code, so it beeps too. Ctrl+Shift+K meets
    // both and is recorded with both modifiers.
    const std::vector<Case> cases = {
        {"Ctrl alone", Qt::Key_Control, Qt::ControlModifier, std::nullopt, std::nullopt, 0},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, std::nullopt, std::nullopt, 0},
        {"Alt alone", Qt::Key_Alt, Qt::AltModifier, std::nullopt, std::nullopt, 0},
        {"Super alone", Qt::Key_Super_L, Qt::MetaModifier, std::nullopt, std::nullopt, 0},
        {"Shift+K", Qt::Key_K, Qt::ShiftModifier, keys::k, std::nullopt, 1},
        {"K", Qt::Key_K, Qt::NoModifier, keys::k, std::nullopt, 1},
        {"Ctrl+Caps Lock", Qt::Key_CapsLock, Qt::ControlModifier, std::nullopt, std::nullopt, 1},
        {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, keys::k, Combo{keys::k, keys::control}, 0},
        {"Ctrl+Shift+K", Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, keys::k,
         Combo{keys::k, keys::control | keys::shift}, 0},
        {"Super+K", Qt::Key_K, Qt::MetaModifier, keys::k, Combo{keys::k, keys::command}, 0},
        {"Alt+F5", Qt::Key_F5, Qt::AltModifier, keys::f5, Combo{keys::f5, keys::option}, 0},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, keys::tab, Combo{keys::tab, keys::control}, 0},
        {"all four with G", Qt::Key_G,
         Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, keys::g,
         Combo{keys::g, keys::control | keys::option | keys::shift | keys::command}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // One field serves all the rows, so what the previous row left behind is cleared first.
        combos.clear();
        ends.clear();
        beeps = 0;
        ASSERT_NO_FATAL_FAILURE(startRecording());

        // False while the field records; the same call returns true where Ctrl+S runs its command
        // in a later test.
        EXPECT_FALSE(pressKey(test.key, test.modifiers, test.keyCode));
        EXPECT_EQ(beeps, test.beeps);
        if (test.recorded) {
            EXPECT_EQ(combos, std::vector<Combo>{*test.recorded});
            // Read without running the event loop: the field itself reports the end during the key
            // press.
            EXPECT_EQ(ends, std::vector<RecordingEndReason>{RecordingEndReason::capture});
            EXPECT_FALSE(field.isRecording());
            EXPECT_FALSE(field.hasFocus()) << "the window gives up the field's focus";
        } else {
            EXPECT_TRUE(combos.empty());
            EXPECT_TRUE(ends.empty());
            EXPECT_TRUE(field.isRecording());
            // A refusal leaves the field focused and recording. The focus has to leave it, or the
            // next row could not start afresh; the focus transfer this reports is cleared at the
            // top of the loop.
            other.setFocus(Qt::TabFocusReason);
        }
    }
}

TEST_F(RecorderFieldTest, RefusesThePasteKeystrokesChordsWithTheirSentenceAndRecordsOtherChordsOnV) {
    // When both optionals are empty, the row expects a beep and no sentence.
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        std::optional<QString> refusal;
        std::optional<Combo> recorded;
    };
    // Only the exact modifier sets count. Ctrl+V is refused with its sentence, but Ctrl+Alt+V, the
    // same key with Alt added, is recorded. Shift+V fails the ordinary modifier rule and gets no
    // sentence.
    const std::vector<Case> cases = {
        {"Ctrl+V", Qt::ControlModifier,
         u"Ctrl+V is the paste keystroke Keyquill sends. Choose another shortcut."_qs, std::nullopt},
        {"Ctrl+Shift+V", Qt::ControlModifier | Qt::ShiftModifier,
         u"Ctrl+Shift+V is the paste keystroke Keyquill sends. Choose another shortcut."_qs, std::nullopt},
        {"Shift+V, refused without a sentence of its own", Qt::ShiftModifier, std::nullopt, std::nullopt},
        {"Ctrl+Alt+V", Qt::ControlModifier | Qt::AltModifier, std::nullopt,
         Combo{keys::v, keys::control | keys::option}},
        {"Super+V", Qt::MetaModifier, std::nullopt, Combo{keys::v, keys::command}},
    };
    std::vector<QString> refusals;
    field.onRefused = [&refusals](const QString& sentence) { refusals.push_back(sentence); };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        combos.clear();
        ends.clear();
        refusals.clear();
        beeps = 0;
        ASSERT_NO_FATAL_FAILURE(startRecording());

        EXPECT_FALSE(pressKey(Qt::Key_V, test.modifiers, keys::v));
        if (test.recorded) {
            EXPECT_EQ(combos, std::vector<Combo>{*test.recorded});
            EXPECT_EQ(beeps, 0);
            EXPECT_TRUE(refusals.empty());
            EXPECT_FALSE(field.isRecording());
        } else {
            EXPECT_TRUE(combos.empty());
            EXPECT_EQ(beeps, 1);
            // Turns the optional into a list of one or no sentences, so that a sentence reported
            // twice fails as well.
            EXPECT_EQ(refusals, test.refusal ? std::vector<QString>{*test.refusal} : std::vector<QString>{});
            EXPECT_TRUE(ends.empty());
            EXPECT_TRUE(field.isRecording()) << "the user tries another combination";
            other.setFocus(Qt::TabFocusReason);
        }
    }
}

TEST_F(RecorderFieldTest, EscapeEndsTheRecordingOnceAndTakesTheFocusAway) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    EXPECT_EQ(begins, 1);
    pressKey(Qt::Key_Escape, Qt::NoModifier, RecorderField::escapeKeyCode);
    EXPECT_EQ(ends, std::vector<RecordingEndReason>{RecordingEndReason::escape});
    EXPECT_TRUE(combos.empty());
    EXPECT_EQ(beeps, 0);
    EXPECT_FALSE(field.isRecording());
    // The focus is given up altogether and not passed to the text field. That also lets
    // startRecording() below work again without moving it first.
    EXPECT_EQ(window.focusWidget(), nullptr);

    // Escape is Escape whatever else is held.
    ASSERT_NO_FATAL_FAILURE(startRecording());
    // Ctrl would make most keys a valid combination, so this shows that Escape is checked before
    // the modifiers.
    pressKey(Qt::Key_Escape, Qt::ControlModifier, RecorderField::escapeKeyCode);
    EXPECT_EQ(ends,
              (std::vector<RecordingEndReason>{RecordingEndReason::escape, RecordingEndReason::escape}));
}

TEST_F(RecorderFieldTest, FocusMovingElsewhereEndsTheRecordingAsAFocusTransfer) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    other.setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ends, std::vector<RecordingEndReason>{RecordingEndReason::focusTransfer});
    EXPECT_FALSE(field.isRecording());

    // Ending again reports nothing.
    field.endRecording(RecordingEndReason::escape);
    // The focus change has already ended this recording, so a second end must not reach the host.
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(RecorderFieldTest, RecordsMenuShortcutsInsteadOfRunningThem) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    EXPECT_FALSE(pressKey(Qt::Key_S, Qt::ControlModifier, keys::s));
    // The first capture took the focus from the field, so a new recording has to be started for
    // the second key.
    ASSERT_NO_FATAL_FAILURE(startRecording());
    EXPECT_FALSE(pressKey(Qt::Key_N, Qt::ControlModifier, keys::n));
    EXPECT_EQ(actionsRun, 0);
    // Both presses arrive as combinations, in the order typed.
    EXPECT_EQ(combos, (std::vector<Combo>{{keys::s, keys::control}, {keys::n, keys::control}}));

    // Without a recording the same keys run the commands.
    EXPECT_TRUE(pressKey(Qt::Key_S, Qt::ControlModifier, keys::s));
    // Exactly one run, from the last press; the two recorded ones added nothing.
    EXPECT_EQ(actionsRun, 1);
}

TEST_F(RecorderFieldTest, TabIsAKeyToRecordWhileRecordingAndMovesOnOtherwise) {
    ASSERT_NO_FATAL_FAILURE(startRecording());
    pressKey(Qt::Key_Tab, Qt::NoModifier, keys::tab);
    // The beep shows that Tab reached the field as a key. It has no modifier and is refused, where
    // Qt would otherwise have moved the focus to the next widget.
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(field.hasFocus());
    EXPECT_TRUE(field.isRecording());
}

TEST_F(RecorderFieldTest, ADisabledFieldNeitherTakesTheFocusNorRecords) {
    field.setEnabled(false);
    field.setFocus(Qt::MouseFocusReason);
    // A click is a separate way to start a recording, so it is tried besides the focus.
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_FALSE(field.isRecording());
    EXPECT_EQ(begins, 0);
    // Ctrl+K would be valid, so it is the state of the field that stops it. There is no beep
    // either: the call is ignored, not refused.
    field.acceptCombo(keys::k, keys::control);
    EXPECT_TRUE(combos.empty());
    EXPECT_EQ(beeps, 0);
}

TEST_F(RecorderFieldTest, AClickStartsARecordingAndAReturnToTheWindowDoesNot) {
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_TRUE(field.isRecording());
    other.setFocus(Qt::OtherFocusReason);

    // The window comes back with the field focused: idle until the user asks.
    field.setFocus(Qt::ActiveWindowFocusReason);
    // The reason for the focus decides. Qt uses this one when a window is activated again, and it
    // gives the field the focus without a recording.
    EXPECT_TRUE(field.hasFocus());
    EXPECT_FALSE(field.isRecording());
    // Focused but idle, the field lets even a valid combination pass unrecorded.
    pressKey(Qt::Key_K, Qt::ControlModifier, keys::k);
    EXPECT_TRUE(combos.empty());
    // Space starts a recording by keyboard, as it would press a button.
    pressKey(Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(field.isRecording());
    other.setFocus(Qt::OtherFocusReason);
    field.setFocus(Qt::ActiveWindowFocusReason);
    // The field already has the focus, so no focus event comes and the click itself has to start
    // the recording.
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_TRUE(field.isRecording());
}

TEST_F(RecorderFieldTest, APressWhileTheWindowIsInactiveRecordsOnceTheWindowComesForward) {
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return elsewhere.isActiveWindow(); }));

    // As a screen reader presses it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
    ASSERT_NE(accessible, nullptr);
    // The press is remembered rather than lost: nothing records yet, and the recording begins when
    // the window is activated below.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(field.isRecording()) << "an inactive window gets no keys";

    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isActiveWindow(); }));
    EXPECT_TRUE(field.isRecording());
    // Activation and the remembered press together make one beginning, not two.
    EXPECT_EQ(begins, 1);
}

TEST_F(RecorderFieldTest, ShowsAndAnnouncesThePromptWhileRecording) {
    field.setDisplayString(u"Ctrl+Alt+G"_qs);
    // Sets the value that later ones are compared with. The spy is created after it and so counts
    // only what changes from here on.
    field.refreshAccessibility();
    QSignalSpy changes(&field, &RecorderField::accessibleValueChanged);
    field.refreshAccessibility();
    EXPECT_EQ(changes.count(), 0) << "an unchanged value is not announced";

    ASSERT_NO_FATAL_FAILURE(startRecording());
    // During a recording the value is the prompt; the stored combination comes back when Escape
    // ends it.
    EXPECT_EQ(field.accessibleValue(), u"Press keys…"_qs);
    pressKey(Qt::Key_Escape, Qt::NoModifier, RecorderField::escapeKeyCode);
    EXPECT_EQ(field.accessibleValue(), u"Ctrl+Alt+G"_qs);
    // One change to the prompt and one back to the combination.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0).at(0).toString(), u"Press keys…"_qs);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Shortcut"_qs);
    EXPECT_EQ(accessible->text(QAccessible::Description),
              u"Ctrl+Alt+G. Press to record a key combination"_qs);
    EXPECT_EQ(accessible->text(QAccessible::Value), u"Ctrl+Alt+G"_qs);
    // Escape took the focus away, so this press starts the recording by giving it back.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(field.isRecording());
    // Pressed again while it has the focus but no longer records.
    field.endRecording(RecordingEndReason::focusTransfer);
    // The field keeps the focus after endRecording(), so no focus event can help and the press has
    // to start the recording directly.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(field.isRecording());
}

TEST_F(RecorderFieldTest, ADeferredStartWaitsForTheNextTurnOfTheEventLoop) {
    RecorderField late(&window);
    // Has to be set before the field is shown, since showing it is what uses the flag up.
    late.setStartsRecording(true);
    late.onRecordingBegan = [this] { ++begins; };
    window.layout()->addWidget(&late);
    late.show();
    // Showing the field only schedules the recording. The flag is already cleared at this point,
    // so showing it again would not start another.
    EXPECT_FALSE(late.isRecording());
    EXPECT_FALSE(late.startsRecording()) << "one time only";
    ASSERT_TRUE(waitUntil([&] { return late.isRecording(); }));
    EXPECT_EQ(begins, 1);
}

TEST(RecorderFieldText, ShrinksTheFontToTenThenEndsInAnEllipsis) {
    const QString prompt = u"Press a shortcut…"_qs;
    // QFontInfo gives the size in pixels even where the default font is set in points;
    // QFont::pixelSize() would return -1 there.
    const int systemSize = QFontInfo(QFont()).pixelSize();
    auto [font, text] = RecorderField::fittedText(prompt, 400);
    EXPECT_EQ(font.pixelSize(), systemSize);
    EXPECT_EQ(text, prompt);

    // The width of the whole prompt at the smallest size. Half a pixel more just fits it, which
    // forces size 10 without cutting the text.
    const qreal atTen = QFontMetricsF(RecorderField::fieldFont(10)).horizontalAdvance(prompt);
    std::tie(font, text) = RecorderField::fittedText(prompt, atTen + 0.5);
    EXPECT_EQ(font.pixelSize(), 10);
    EXPECT_EQ(text, prompt);

    // Half that width cannot hold the prompt even at size 10, so the text has to be cut.
    std::tie(font, text) = RecorderField::fittedText(prompt, atTen / 2);
    EXPECT_EQ(font.pixelSize(), 10);
    EXPECT_TRUE(text.endsWith(u"…"_qs));
    // Without its ellipsis the result has to be the beginning of the prompt. The prompt itself
    // ends in an ellipsis, so the uncut text would pass this check and the one before; the width
    // below is what rules it out.
    EXPECT_TRUE(prompt.startsWith(text.chopped(1)));
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(text), atTen / 2);

    // Nothing fits in one pixel, yet one character and the ellipsis stay, even though that makes
    // the text longer than the original W.
    std::tie(font, text) = RecorderField::fittedText(u"W"_qs, 1);
    EXPECT_EQ(text, u"W…"_qs);
    std::tie(font, text) = RecorderField::fittedText(u"Ctrl"_qs, 1);
    EXPECT_EQ(text, u"C…"_qs) << "one character is left";
    EXPECT_EQ(RecorderField::fieldFont(12).pixelSize(), 12);
}

// The field idle with and without a shortcut, recording, and narrow with a long prompt.
QImage recorderSheet() {
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    auto* form = new QFormLayout(&sheet);
    // The fields are children of the sheet and are deleted with it, so the returned pointers are
    // good only inside this function.
    const auto add = [&](const QString& title, const QString& shown, int width = 200) {
        auto* field = new RecorderField(&sheet);
        field->setDisplayString(shown);
        field->setFixedWidth(width);
        form->addRow(title, field);
        return field;
    };
    add(u"Idle, set"_qs, u"Ctrl+Alt+G"_qs);
    add(u"Idle, none"_qs, u"Click to set"_qs);
    RecorderField* recording = add(u"Recording"_qs, u"Ctrl+Alt+G"_qs);
    RecorderField* narrow = add(u"Narrow"_qs, u"Ctrl+Alt+G"_qs, 90);
    // Set on the narrow field alone: the longer prompt in 90 pixels shows how the text is fitted.
    narrow->setRecordingPrompt(u"Press a shortcut…"_qs);
    sheet.resize(320, sheet.sizeHint().height());
    sheet.show();
    sheet.activateWindow();
    waitUntil([&] { return sheet.isActiveWindow(); });
    // The focus starts the recording, so the sheet has to be active by now for the picture to show
    // it.
    recording->setFocus(Qt::MouseFocusReason);
    QImage image(sheet.size(), QImage::Format_ARGB32_Premultiplied);
    sheet.render(&image);
    // Only one field has the focus at a time; the narrow one is drawn recording on its own.
    narrow->setFocus(Qt::MouseFocusReason);
    QPainter painter(&image);
    // Drawn at its own place in the sheet, over the idle look painted there before. The picture
    // thus shows two fields recording at once.
    narrow->render(&painter, narrow->mapTo(&sheet, QPoint()));
    // Painting has to be finished before the image is handed on.
    painter.end();
    return image;
}

TEST(RecorderFieldLook, DrawsItsStatesInTheLightAndDarkPalettes) {
    for (const auto& [name, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        // Set before the widgets are made, so that they take their colours from it, and undone at
        // the end of each round.
        const PaletteScope scope(palette);
        const QImage image = recorderSheet();
        const QString path = QStringLiteral(KEYQUILL_SHOTS_DIR "/controls-recorder-%1.png").arg(name);
        // Saving is the only thing checked; the pictures, one for light and one for dark, are
        // there to be looked at.
        ASSERT_TRUE(image.save(path));
        std::printf("recorder (%s): %s\n", name, qPrintable(path));
    }
}

} // namespace
