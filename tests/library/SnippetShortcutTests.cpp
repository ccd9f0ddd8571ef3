#include "library/Snippet.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

const char* const bothOrNeither = "A shortcut must have both a key code and modifiers, or neither.";
const char* const modifiersRule =
    "Modifiers must contain Command, Option or Control, with only Shift allowed in addition.";

TEST(SnippetShortcuts, ValidationChecksPresenceThenKeyThenModifiers) {
    struct Case {
        std::optional<qint64> keyCode;
        std::optional<qint64> modifiers;
        const char* message; // nullptr: valid
    };
    const std::vector<Case> cases = {
        {{}, {}, nullptr},
        {9, 0x100, nullptr},
        {9, 0x300, nullptr},
        {9, 0x800, nullptr},
        {9, 0x1000, nullptr},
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
        SCOPED_TRACE(testing::Message()
                     << "key " << c.keyCode.value_or(-999) << " mask " << c.modifiers.value_or(-999));
        const std::optional<QString> expected =
            c.message ? std::optional(QString::fromUtf8(c.message)) : std::nullopt;
        EXPECT_EQ(Snippet::shortcutValidationMessage(c.keyCode, c.modifiers), expected);
        Snippet snippet;
        snippet.keyCode = c.keyCode;
        snippet.modifiers = c.modifiers;
        EXPECT_EQ(snippet.shortcutValidationMessage(), expected);
        if (c.keyCode && c.modifiers) {
            EXPECT_EQ(Snippet::isValidCombination(*c.keyCode, *c.modifiers), c.message == nullptr);
        }
    }
}

TEST(SnippetShortcuts, DisplayStringPutsGlyphsInFixedOrderBeforeTheKeyName) {
    struct Case {
        qint64 keyCode;
        qint64 modifiers;
        const char* display;
    };
    const std::vector<Case> cases = {
        {9, 0x100, "⌘V"},
        {9, 0x300, "⇧⌘V"},
        {96, 0x800, "⌥F5"},
        {49, 0x1B00, "⌃⌥⇧⌘Space"},
        {36, 0x1000, "⌃↩"},
        {102, 0x100, "⌘英数"},
        {42, 0x100, "⌘\\"},
        {55, 0x100, "⌘Key 55"},
        {9, 0x100 | 0x400, "⌘V"}, // bits outside the four are not shown
        {9, 0, "V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(Snippet::shortcutDisplayString(c.keyCode, c.modifiers), QString::fromUtf8(c.display));
    }
}

TEST(SnippetShortcuts, KeyNameTableHasEveryKeyOnce) {
    const auto& names = Snippet::keyCodeNames();
    EXPECT_EQ(names.size(), 105u);
    QSet<QString> distinct;
    for (const auto& [code, name] : names)
        distinct.insert(name);
    EXPECT_EQ(distinct.size(), 105);
    EXPECT_EQ(&names, &Snippet::keyCodeNames()); // built once
    struct Case {
        qint64 keyCode;
        const char* name;
    };
    const std::vector<Case> cases = {
        {0, "A"},  {6, "Z"},    {29, "0"},     {25, "9"},        {49, "Space"},    {53, "⎋"},
        {48, "⇥"}, {122, "F1"}, {90, "F20"},   {82, "Keypad 0"}, {81, "Keypad ="}, {76, "⌤"},
        {71, "⌧"}, {50, "`"},   {39, "'"},     {121, "⇟"},       {117, "⌦"},       {10, "§"},
        {93, "¥"}, {94, "_"},   {102, "英数"}, {104, "かな"},    {55, "Key 55"},   {200, "Key 200"},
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
