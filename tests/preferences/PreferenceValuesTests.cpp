/*
 * Pins down the preference values: how a restore delay is normalised, the exact JSON that encode()
 * writes, what decode() accepts, which shortcuts are valid and how a refused registration is
 * worded. Encoding and decoding are also checked as a pair, since what one writes the other has to
 * read back. The table-driven tests put each case in a trace, so a failure shows which row it came
 * from.
 */
#include "hotkeys/ShortcutHotKey.h"
#include "preferences/PreferenceValues.h"
#include "preferences/PreferencesModel.h"
#include "tests/support/QStringPrinting.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr qint64 keyK = 40, keyJ = 38;
constexpr qint64 command = Snippet::commandModifier, shift = Snippet::shiftModifier,
                 option = Snippet::optionModifier;

TEST(PreferenceValues, NormalisesTheRestoreDelayToTheNearestChoice) {
    const double infinity = std::numeric_limits<double>::infinity();
    // Between 0.2 and 1.0 the nearest of 0.2, 0.35, 0.5 and 1.0 is taken: 0.42 is 0.07 from 0.35
    // but 0.08 from 0.5. The tie at 0.75 goes to the lower choice, 0.5. Values outside that range
    // aren't clamped but become the default, so 0.19999 gives 0.35 and not 0.2; the same goes for
    // infinities and NaN.
    const std::vector<std::pair<double, double>> cases = {
        {0.3, 0.35},  {0.75, 0.5},      {0.9, 1.0},        {0.2, 0.2},
        {1.0, 1.0},   {0.35, 0.35},     {0.5, 0.5},        {0.42, 0.35},
        {0.43, 0.5},  {5, 0.35},        {0.1, 0.35},       {0.19999, 0.35},
        {-0.3, 0.35}, {infinity, 0.35}, {-infinity, 0.35}, {std::nan(""), 0.35},
    };
    for (const auto& [seconds, expected] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(PreferenceValues::normalizedRestoreDelay(seconds), expected);
    }
}

TEST(PreferenceValues, EncodesCompactlyInFieldOrderLeavingOutAbsentShortcuts) {
    EXPECT_EQ(PreferenceValues().encode(),
              R"({"showMenuIcon":true,"playSound":false,"restoreClipboard":true,"restoreDelay":0.35})");

    PreferenceValues values;
    values.showMenuIcon = false;
    values.playSound = true;
    values.restoreDelay = 1.0;
    values.quickPickerShortcut = WindowShortcut{keyK, command | shift};
    // The comparison is on the text, so member order and the decimal in 1.0 count. 768 is command
    // (256) plus shift (512); the window shortcut is unset and has no member at all, not a null.
    EXPECT_EQ(values.encode(), R"({"showMenuIcon":false,"playSound":true,"restoreClipboard":true,)"
                               R"("restoreDelay":1.0,"quickPickerShortcut":{"keyCode":40,"modifiers":768}})");
    values.windowShortcut = WindowShortcut{keyJ, option};
    EXPECT_EQ(PreferenceValues::decode(values.encode()), values);
}

TEST(PreferenceValues, EncodesADelayThatIsNotFiniteAsTheDefaultSoItCanBeReadBack) {
    PreferenceValues values;
    // JSON has no NaN, so writing it as it stands would make the whole text undecodable and lose
    // the shortcut too.
    values.restoreDelay = std::nan("");
    values.windowShortcut = WindowShortcut{keyK, command};
    const std::optional<PreferenceValues> decoded = PreferenceValues::decode(values.encode());
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->restoreDelay, 0.35);
    EXPECT_EQ(decoded->windowShortcut, values.windowShortcut);
}

TEST(PreferenceValues, DecodesOnlyAWholeValue) {
    // Left without braces so that a case can append members. Each value differs from its default,
    // so the checks at the end can't pass on a default-constructed result.
    const QByteArray scalars =
        R"("showMenuIcon":false,"playSound":true,"restoreClipboard":false,"restoreDelay":0.5)";
    struct Case {
        const char* name;
        QByteArray json;
        bool decodes;
    };
    // Decoding is all or nothing: the four scalars must be there with the right type, and one
    // malformed shortcut rejects the rest as well. A shortcut may be absent or null. Numbers count
    // by value, so 40.0 is a whole key code and 40.5 isn't; 9223372036854775808 is 2^63, one more
    // than qint64 holds.
    const std::vector<Case> cases = {
        {"the four scalars", "{" + scalars + "}", true},
        {"unknown members ignored", "{" + scalars + R"(,"future":[1,{"a":null}]})", true},
        {"null shortcuts", "{" + scalars + R"(,"windowShortcut":null,"quickPickerShortcut":null})", true},
        {"whole-number floats", "{" + scalars + R"(,"windowShortcut":{"keyCode":40.0,"modifiers":256}})",
         true},
        {"integer delay",
         R"({"showMenuIcon":true,"playSound":true,"restoreClipboard":true,"restoreDelay":1})", true},
        {"without playSound", R"({"showMenuIcon":true,"restoreClipboard":true,"restoreDelay":0.35})", false},
        {"without restoreDelay", R"({"showMenuIcon":true,"playSound":true,"restoreClipboard":true})", false},
        {"shortcut without modifiers", "{" + scalars + R"(,"windowShortcut":{"keyCode":40}})", false},
        {"shortcut not an object", "{" + scalars + R"(,"quickPickerShortcut":[40,256]})", false},
        {"fractional key code", "{" + scalars + R"(,"windowShortcut":{"keyCode":40.5,"modifiers":256}})",
         false},
        {"key code out of range",
         "{" + scalars + R"(,"windowShortcut":{"keyCode":9223372036854775808,"modifiers":256}})", false},
        {"number as boolean",
         R"({"showMenuIcon":1,"playSound":true,"restoreClipboard":true,"restoreDelay":0.35})", false},
        {"delay as text",
         R"({"showMenuIcon":true,"playSound":true,"restoreClipboard":true,"restoreDelay":"0.35"})", false},
        {"null scalar",
         R"({"showMenuIcon":null,"playSound":true,"restoreClipboard":true,"restoreDelay":0.35})", false},
        {"an array", "[" + scalars + "]", false},
        {"trailing text", "{" + scalars + "} x", false},
        {"not JSON", "showMenuIcon=true", false},
        {"empty", "", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::optional<PreferenceValues> values = PreferenceValues::decode(test.json);
        EXPECT_EQ(values.has_value(), test.decodes);
    }
    const std::optional<PreferenceValues> values =
        PreferenceValues::decode("{" + scalars + R"(,"windowShortcut":{"keyCode":40.0,"modifiers":256}})");
    ASSERT_TRUE(values.has_value());
    EXPECT_FALSE(values->showMenuIcon);
    EXPECT_TRUE(values->playSound);
    EXPECT_FALSE(values->restoreClipboard);
    EXPECT_EQ(values->restoreDelay, 0.5);
    EXPECT_EQ(values->windowShortcut, (WindowShortcut{keyK, command}));
    EXPECT_FALSE(values->quickPickerShortcut.has_value());
}

TEST(WindowShortcut, NeedsAKnownKeyWithCommandOptionOrControl) {
    struct Case {
        WindowShortcut shortcut;
        bool valid;
    };
    // Shift may accompany another modifier but isn't enough alone. A modifier bit outside the
    // known four rejects the shortcut even when command is present, as 0x400 and 0x10000 show.
    const std::vector<Case> cases = {
        {{keyK, command}, true},
        {{keyK, option | shift}, true},
        {{keyK, Snippet::controlModifier}, true},
        {{keyK, shift}, false},
        {{keyK, 0}, false},
        {{200, command}, false},
        {{-1, command}, false},
        {{keyK, command | 0x400}, false},
        {{keyK, command | 0x10000}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.shortcut.keyCode << " " << test.shortcut.modifiers);
        EXPECT_EQ(test.shortcut.isValid(), test.valid);
    }
}

TEST(RegistrationFailureMessage, NamesTheFirstSnippetHoldingTheCombinationOrAnotherApplication) {
    auto snippet = [](const QString& label, qint64 keyCode, qint64 modifiers) {
        Snippet made = Snippet::makeNew();
        made.label = label;
        made.keyCode = keyCode;
        made.modifiers = modifiers;
        return made;
    };
    // Two snippets hold Super+K, so the first in library order has to be the one named. The entry
    // before them shares only the modifiers and must be passed over.
    const QList<Snippet> library = {snippet("Other key", keyJ, command),
                                    snippet("Email signature", keyK, command),
                                    snippet(QString(), keyK, command)};
    EXPECT_EQ(
        ShortcutHotKey::registrationFailureMessage(keyK, command, library, "window"),
        u"The window shortcut Super+K couldn't be registered because the snippet \u201CEmail signature\u201D "
        u"already uses it."_qs);
    // Dropping the first two leaves the snippet without a label, which is named by a substitute
    // text.
    EXPECT_EQ(ShortcutHotKey::registrationFailureMessage(keyK, command, library.mid(2), "Quick Picker"),
              u"The Quick Picker shortcut Super+K couldn't be registered because the snippet \u201CUntitled "
              u"snippet\u201D already uses it."_qs);
    // Shift added makes another combination.
    EXPECT_EQ(
        ShortcutHotKey::registrationFailureMessage(keyK, command | shift, library, "Quick Picker"),
        u"The Quick Picker shortcut Shift+Super+K couldn't be registered. Another application may be using "
        u"it."_qs);
}

} // namespace
