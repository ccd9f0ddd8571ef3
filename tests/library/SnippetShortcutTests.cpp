/*
 * Pins the rules for shortcuts, which are a key code and a modifier mask stored as plain integers.
 * Validation returns a message for the user, or nothing when the pair is valid, and the yes-or-no
 * check has to agree with it. The same pairs are turned into text for display and for speech by
 * way of a table of key names. The last test ties the mask to Qt's flags: 0x100 is Super, 0x200
 * Shift, 0x800 Alt and 0x1000 Ctrl.
 */
#include "library/Snippet.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

const char* const bothOrNeither = "A shortcut must have both a key code and modifiers, or neither.";
// Covers both a mask without a main modifier, such as Shift alone, and a mask with a foreign bit
// in it.
const char* const modifiersRule =
    "Modifiers must contain Ctrl, Alt or Super, with only Shift allowed in addition.";

// The first rule broken decides the message. Key 200 with Shift alone breaks two rules and is
// reported as an unknown key, and a lone key code is reported as half a shortcut before its
// modifiers are looked at.
TEST(SnippetShortcuts, ValidationChecksPresenceThenKeyThenModifiers) {
    struct Case {
        std::optional<qint64> keyCode;
        std::optional<qint64> modifiers;
        const char* message; // nullptr: valid
    };
    // The mask 0x1B00 is the four modifiers together: 0x1000 + 0x800 + 0x200 + 0x100. In 0x500 the
    // 0x400 bit spoils a mask that would be valid as 0x100, so extra bits are refused here and not
    // ignored.
    const std::vector<Case> cases = {
        {{}, {}, nullptr},
        {9, 0x100, nullptr},
        {9, 0x300, nullptr},
        {9, 0x800, nullptr},
        {9, 0x1800, nullptr},
        {49, 0x1B00, nullptr},
        {9, {}, bothOrNeither},
        {{}, 0x100, bothOrNeither},
        {200, 0x100, "Unknown key code 200."},
        {200, 0x200, "Unknown key code 200."}, // the key is checked before the modifiers
        {-1, 0x100, "Unknown key code -1."},
        {55, 0x100, "Unknown key code 55."},
        {9, 0x200, modifiersRule},
        {9, 0, modifiersRule},
        {9, 0x500, modifiersRule}, // command with caps lock
        {9, 0x100 | 0x10000, modifiersRule},
    };
    for (const Case& c : cases) {
        // An absent number prints as -999, which no case uses, so it can't be mistaken for the -1
        // under test.
        SCOPED_TRACE(testing::Message()
                     << "key " << c.keyCode.value_or(-999) << " mask " << c.modifiers.value_or(-999));
        const std::optional<QString> expected =
            c.message ? std::optional(QString::fromUtf8(c.message)) : std::nullopt;
        EXPECT_EQ(Snippet::shortcutValidationMessage(c.keyCode, c.modifiers), expected);
        Snippet snippet;
        snippet.keyCode = c.keyCode;
        snippet.modifiers = c.modifiers;
        // The overload without arguments reads the snippet's own fields and has to give the same
        // answer as the static one.
        EXPECT_EQ(snippet.shortcutValidationMessage(), expected);
        // isValidCombination takes plain integers, so half a shortcut can't be passed to it.
        if (c.keyCode && c.modifiers) {
            EXPECT_EQ(Snippet::isValidCombination(*c.keyCode, *c.modifiers), c.message == nullptr);
        }
    }
}

// The match is exact on both key code and mask: adding Alt or Super to Ctrl+V frees the chord
// again.
TEST(SnippetShortcuts, OnlyThePasteKeystrokesChordsAreReserved) {
    struct Case {
        const char* name;
        qint64 keyCode;
        qint64 modifiers;
        const char* message; // nullptr: free to use
    };
    const char* const ctrlV = "Ctrl+V is the paste keystroke Keyquill sends. Choose another shortcut.";
    const char* const ctrlShiftV =
        "Ctrl+Shift+V is the paste keystroke Keyquill sends. Choose another shortcut.";
    // The free chords break no other rule either, so that one expected message serves for the
    // three checks in the loop.
    const std::vector<Case> cases = {
        {"Ctrl+V", 9, 0x1000, ctrlV},
        {"Ctrl+Shift+V, the terminals' paste", 9, 0x1200, ctrlShiftV},
        {"Ctrl+Alt+V", 9, 0x1800, nullptr},
        {"Ctrl+Super+V", 9, 0x1100, nullptr},
        {"Ctrl+Alt+Shift+V", 9, 0x1A00, nullptr},
        {"all four with V", 9, 0x1B00, nullptr},
        {"Super+V", 9, 0x100, nullptr},
        {"Alt+V", 9, 0x800, nullptr},
        {"Super+Shift+V", 9, 0x300, nullptr},
        {"Ctrl+C", 8, 0x1000, nullptr},
        {"Ctrl+B, the key beside V", 11, 0x1000, nullptr},
        {"Ctrl+Keypad 9", 92, 0x1000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> expected =
            c.message ? std::optional(QString::fromUtf8(c.message)) : std::nullopt;
        EXPECT_EQ(Snippet::pasteChordMessage(c.keyCode, c.modifiers), expected);
        // The general validation has to include the reserved chords, or a caller that uses it
        // alone would accept them.
        EXPECT_EQ(Snippet::shortcutValidationMessage(c.keyCode, c.modifiers), expected);
        EXPECT_EQ(Snippet::isValidCombination(c.keyCode, c.modifiers), c.message == nullptr);
    }
}

// The order is Ctrl, Alt, Shift, Super, whatever the values of the bits. The spoken form says
// Control for Ctrl and joins with hyphens, so 0x1200 with key 18 reads Ctrl+Shift+1 and
// Control-Shift-1.
TEST(SnippetShortcuts, DisplayedAndSpokenWithTheDesktopsNamesInFixedOrder) {
    struct Case {
        qint64 keyCode;
        qint64 modifiers;
        const char* display;
        const char* spoken;
    };
    // Formatting doesn't validate. Shift alone, no modifiers and unknown keys still give a
    // readable text, and the 0x400 bit that validation refuses is left out here. Spaces and plus
    // signs inside a key's name stay as they are.
    const std::vector<Case> cases = {
        // Each modifier alone, and every pair, with letters and digits.
        {9, 0x100, "Super+V", "Super-V"},
        {9, 0x800, "Alt+V", "Alt-V"},
        {9, 0x1000, "Ctrl+V", "Control-V"},
        {9, 0x200, "Shift+V", "Shift-V"},
        {9, 0x300, "Shift+Super+V", "Shift-Super-V"},
        {5, 0x1800, "Ctrl+Alt+G", "Control-Alt-G"},
        {18, 0x1200, "Ctrl+Shift+1", "Control-Shift-1"},
        {29, 0x1100, "Ctrl+Super+0", "Control-Super-0"},
        {1, 0x900, "Alt+Super+S", "Alt-Super-S"},
        {1, 0xA00, "Alt+Shift+S", "Alt-Shift-S"},
        {49, 0x1B00, "Ctrl+Alt+Shift+Super+Space", "Control-Alt-Shift-Super-Space"},
        // Named keys.
        {96, 0x800, "Alt+F5", "Alt-F5"},
        {90, 0x100, "Super+F20", "Super-F20"},
        {36, 0x1000, "Ctrl+Return", "Control-Return"},
        {48, 0x1000, "Ctrl+Tab", "Control-Tab"},
        {53, 0x1800, "Ctrl+Alt+Escape", "Control-Alt-Escape"},
        {51, 0x1800, "Ctrl+Alt+Backspace", "Control-Alt-Backspace"},
        {117, 0x1000, "Ctrl+Delete", "Control-Delete"},
        {115, 0x100, "Super+Home", "Super-Home"},
        {119, 0x100, "Super+End", "Super-End"},
        {116, 0x1000, "Ctrl+Page Up", "Control-Page Up"},
        {121, 0x1200, "Ctrl+Shift+Page Down", "Control-Shift-Page Down"},
        {123, 0x1800, "Ctrl+Alt+←", "Control-Alt-←"},
        {126, 0x1000, "Ctrl+↑", "Control-↑"},
        // Keypad keys, punctuation (the plus sign among them) and other layouts.
        {83, 0x900, "Alt+Super+Keypad 1", "Alt-Super-Keypad 1"},
        {69, 0x1000, "Ctrl+Keypad +", "Control-Keypad +"},
        {76, 0x1000, "Ctrl+Keypad Enter", "Control-Keypad Enter"},
        {24, 0x1000, "Ctrl+=", "Control-="},
        {42, 0x100, "Super+\\", "Super-\\"},
        {102, 0x100, "Super+英数", "Super-英数"},
        // Unknown keys, stray bits and no modifier at all.
        {55, 0x100, "Super+Key 55", "Super-Key 55"},
        {9, 0x100 | 0x400, "Super+V", "Super-V"},
        {9, 0, "V", "V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(Snippet::shortcutDisplayString(c.keyCode, c.modifiers), QString::fromUtf8(c.display));
        EXPECT_EQ(Snippet::spokenShortcut(c.keyCode, c.modifiers), QString::fromUtf8(c.spoken));
    }
}

TEST(SnippetShortcuts, KeyNameTableHasEveryKeyOnce) {
    const auto& names = Snippet::keyCodeNames();
    // A key added to the table changes this number and the one for the distinct names. The two
    // being equal shows that no two codes share a name, so a shortcut's text points to one key.
    EXPECT_EQ(names.size(), 105u);
    QSet<QString> distinct;
    for (const auto& [code, name] : names)
        distinct.insert(name);
    EXPECT_EQ(distinct.size(), 105);
    // Compares addresses, not contents: both calls must return a reference to the same table.
    EXPECT_EQ(&names, &Snippet::keyCodeNames()); // built once
    struct Case {
        qint64 keyCode;
        const char* name;
    };
    // The codes follow no alphabetical or numerical order (0 is A, 6 is Z, 25 is the digit 9, 29
    // is the digit 0), so names have to be looked up and can't be computed. The last two codes
    // aren't in the table and show the fallback, Key and the number.
    const std::vector<Case> cases = {
        {0, "A"},
        {6, "Z"},
        {29, "0"},
        {25, "9"},
        {49, "Space"},
        {36, "Return"},
        {48, "Tab"},
        {53, "Escape"},
        {51, "Backspace"},
        {117, "Delete"},
        {115, "Home"},
        {119, "End"},
        {116, "Page Up"},
        {121, "Page Down"},
        {123, "←"},
        {124, "→"},
        {126, "↑"},
        {125, "↓"},
        {122, "F1"},
        {90, "F20"},
        {82, "Keypad 0"},
        {81, "Keypad ="},
        {76, "Keypad Enter"},
        {71, "Num Lock"},
        {50, "`"},
        {39, "'"},
        {10, "§"},
        {93, "¥"},
        {94, "_"},
        {102, "英数"},
        {104, "かな"},
        {55, "Key 55"},
        {200, "Key 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Snippet::keyName(c.keyCode), QString::fromUtf8(c.name));
    }
}

TEST(SnippetShortcuts, QtModifierFlagsMapToTheStoredMask) {
    struct Case {
        Qt::KeyboardModifiers flags;
        qint64 mask;
    };
    // Flags without a bit in the mask are dropped. Keeping the keypad flag would make the
    // validation refuse a shortcut on a keypad key, since it rejects foreign bits. The keypad flag
    // alone maps to 0, which is no valid mask.
    const std::vector<Case> cases = {
        {Qt::MetaModifier, 0x100}, // Super is command
        {Qt::AltModifier, 0x800},
        {Qt::ControlModifier, 0x1000},
        {Qt::ShiftModifier, 0x200},
        {Qt::MetaModifier | Qt::ShiftModifier, 0x300},
        {Qt::MetaModifier | Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier, 0x300},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, 0x1B00},
        {Qt::KeypadModifier, 0},
        {Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.toInt());
        EXPECT_EQ(Snippet::carbonModifiers(c.flags), c.mask);
    }
}

} // namespace
