/*
 * Checks keyboard shortcuts made of a key code and a modifier mask, and turns them into text for
 * display or speech. One table of key names serves both jobs: it supplies the names and also
 * decides which key codes are accepted. The checks run in a fixed order and stop at the first
 * problem, with nullopt meaning that there is nothing to object to.
 */
#include "library/Snippet.h"

namespace {

// Shift is left out, so a mask of Shift alone fails the check that uses this.
constexpr qint64 primaryModifiers =
    Snippet::commandModifier | Snippet::optionModifier | Snippet::controlModifier;

// Must agree with the entry for V in keyCodeNames().
constexpr qint64 keyV = 9;

struct ModifierName {
    qint64 bit;
    QStringView shown;
    QStringView spoken;
};

// In the order the desktop writes them; command is the Super key.
constexpr ModifierName modifierNames[] = {
    {Snippet::controlModifier, u"Ctrl", u"Control"},
    {Snippet::optionModifier, u"Alt", u"Alt"},
    {Snippet::shiftModifier, u"Shift", u"Shift"},
    {Snippet::commandModifier, u"Super", u"Super"},
};

// form picks the shown or the spoken name from a row, and the order follows the table, not the
// bits. The separator is added after a modifier, so none is left at the end: key 9 with control
// and shift gives Ctrl+Shift+V, or Control-Shift-V when spoken.
QString joinedShortcut(qint64 keyCode, qint64 modifiers, QStringView ModifierName::*form, QChar separator) {
    QString joined;
    for (const ModifierName& modifier : modifierNames) {
        if (modifiers & modifier.bit) {
            joined += modifier.*form;
            joined += separator;
        }
    }
    return joined + Snippet::keyName(keyCode);
}

} // namespace

std::optional<QString> Snippet::shortcutValidationMessage() const {
    return shortcutValidationMessage(keyCode, modifiers);
}

std::optional<QString> Snippet::shortcutValidationMessage(std::optional<qint64> keyCode,
                                                          std::optional<qint64> modifiers) {
    // The tests ask whether a value is present, not whether it is zero, since key code 0 is the
    // letter A. Having neither is valid; past the next test both can be dereferenced.
    if (!keyCode && !modifiers)
        return std::nullopt;
    if (!keyCode || !modifiers)
        return QStringLiteral("A shortcut must have both a key code and modifiers, or neither.");
    if (!keyCodeNames().contains(*keyCode))
        return QStringLiteral("Unknown key code %1.").arg(*keyCode);
    // The first half refuses bits outside allModifiers, the second a mask with no primary
    // modifier. Control with shift passes both; shift alone fails the second.
    if ((*modifiers & ~allModifiers) != 0 || (*modifiers & primaryModifiers) == 0)
        return QStringLiteral(
            "Modifiers must contain Ctrl, Alt or Super, with only Shift allowed in addition.");
    return pasteChordMessage(*keyCode, *modifiers);
}

std::optional<QString> Snippet::pasteChordMessage(qint64 keyCode, qint64 modifiers) {
    // The mask is compared as a whole, so V with control and alt is not stopped here.
    if (keyCode != keyV || (modifiers != controlModifier && modifiers != (controlModifier | shiftModifier)))
        return std::nullopt;
    return shortcutDisplayString(keyCode, modifiers) +
           QStringLiteral(" is the paste keystroke Keyquill sends. Choose another shortcut.");
}

bool Snippet::isValidCombination(qint64 keyCode, qint64 modifiers) {
    return !shortcutValidationMessage(keyCode, modifiers).has_value();
}

QString Snippet::keyName(qint64 keyCode) {
    const auto& names = keyCodeNames();
    const auto found = names.find(keyCode);
    // Codes outside the table still get a text, such as Key 200, so this also works on a shortcut
    // that hasn't passed validation.
    return found != names.end() ? found->second : QStringLiteral("Key %1").arg(keyCode);
}

QString Snippet::shortcutDisplayString(qint64 keyCode, qint64 modifiers) {
    return joinedShortcut(keyCode, modifiers, &ModifierName::shown, QLatin1Char('+'));
}

QString Snippet::spokenShortcut(qint64 keyCode, qint64 modifiers) {
    return joinedShortcut(keyCode, modifiers, &ModifierName::spoken, QLatin1Char('-'));
}

qint64 Snippet::carbonModifiers(Qt::KeyboardModifiers flags) {
    // Flags other than the four below, such as the keypad one, are dropped. With none of the four
    // the mask stays 0, which shortcutValidationMessage refuses.
    qint64 mask = 0;
    if (flags & Qt::MetaModifier) // Super
        mask |= commandModifier;
    if (flags & Qt::AltModifier)
        mask |= optionModifier;
    if (flags & Qt::ControlModifier)
        mask |= controlModifier;
    if (flags & Qt::ShiftModifier)
        mask |= shiftModifier;
    return mask;
}

// The table is built on the first call and never changed, so the returned reference stays good for
// later use. An entry added here also makes that key acceptable in a shortcut. Codes must be
// unique, because the map silently keeps just one entry for a repeated key.
const std::map<qint64, QString>& Snippet::keyCodeNames() {
    // clang-format off
    static const std::map<qint64, QString> names{
        // Letters
        {0, u"A"_qs}, {11, u"B"_qs}, {8, u"C"_qs}, {2, u"D"_qs}, {14, u"E"_qs}, {3, u"F"_qs},
        {5, u"G"_qs}, {4, u"H"_qs}, {34, u"I"_qs}, {38, u"J"_qs}, {40, u"K"_qs}, {37, u"L"_qs},
        {46, u"M"_qs}, {45, u"N"_qs}, {31, u"O"_qs}, {35, u"P"_qs}, {12, u"Q"_qs}, {15, u"R"_qs},
        {1, u"S"_qs}, {17, u"T"_qs}, {32, u"U"_qs}, {9, u"V"_qs}, {13, u"W"_qs}, {7, u"X"_qs},
        {16, u"Y"_qs}, {6, u"Z"_qs},
        // Digits
        {29, u"0"_qs}, {18, u"1"_qs}, {19, u"2"_qs}, {20, u"3"_qs}, {21, u"4"_qs}, {23, u"5"_qs},
        {22, u"6"_qs}, {26, u"7"_qs}, {28, u"8"_qs}, {25, u"9"_qs},
        // Space and control keys
        {49, u"Space"_qs}, {36, u"Return"_qs}, {48, u"Tab"_qs}, {53, u"Escape"_qs},
        // Function keys
        {122, u"F1"_qs}, {120, u"F2"_qs}, {99, u"F3"_qs}, {118, u"F4"_qs}, {96, u"F5"_qs},
        {97, u"F6"_qs}, {98, u"F7"_qs}, {100, u"F8"_qs}, {101, u"F9"_qs}, {109, u"F10"_qs},
        {103, u"F11"_qs}, {111, u"F12"_qs}, {105, u"F13"_qs}, {107, u"F14"_qs}, {113, u"F15"_qs},
        {106, u"F16"_qs}, {64, u"F17"_qs}, {79, u"F18"_qs}, {80, u"F19"_qs}, {90, u"F20"_qs},
        // Keypad, with Enter; Clear sits where a PC keyboard has Num Lock
        {82, u"Keypad 0"_qs}, {83, u"Keypad 1"_qs}, {84, u"Keypad 2"_qs}, {85, u"Keypad 3"_qs},
        {86, u"Keypad 4"_qs}, {87, u"Keypad 5"_qs}, {88, u"Keypad 6"_qs}, {89, u"Keypad 7"_qs},
        {91, u"Keypad 8"_qs}, {92, u"Keypad 9"_qs}, {65, u"Keypad ."_qs}, {67, u"Keypad *"_qs},
        {69, u"Keypad +"_qs}, {78, u"Keypad -"_qs}, {75, u"Keypad /"_qs}, {81, u"Keypad ="_qs},
        {95, u"Keypad ,"_qs}, {76, u"Keypad Enter"_qs}, {71, u"Num Lock"_qs},
        // Punctuation
        {27, u"-"_qs}, {24, u"="_qs}, {33, u"["_qs}, {30, u"]"_qs}, {42, u"\\"_qs}, {41, u";"_qs},
        {39, u"'"_qs}, {43, u","_qs}, {47, u"."_qs}, {44, u"/"_qs}, {50, u"`"_qs},
        // Arrows and editing
        {123, u"\u2190"_qs}, {124, u"\u2192"_qs}, {126, u"\u2191"_qs}, {125, u"\u2193"_qs},
        {51, u"Backspace"_qs}, {117, u"Delete"_qs}, {115, u"Home"_qs}, {119, u"End"_qs},
        {116, u"Page Up"_qs}, {121, u"Page Down"_qs},
        // Other layouts: ISO section, JIS yen, underscore, Eisu and Kana
        {10, u"\u00A7"_qs}, {93, u"\u00A5"_qs}, {94, u"_"_qs}, {102, u"\u82F1\u6570"_qs},
        {104, u"\u304B\u306A"_qs},
    };
    // clang-format on
    return names;
}
