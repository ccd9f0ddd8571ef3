/*
 * Builds one large list of user-visible shortcut strings and checks that none contains a glyph or
 * modifier word from a fixed forbidden set. The helper gathers fixed messages and splash examples
 * first, then crosses key codes with modifier masks and feeds each pair to the display, spoken,
 * menu, picker and error-message builders. The test then scans the list with one regular
 * expression.
 */
#include "app/LaunchSplashContent.h"
#include "app/MenuBarModel.h"
#include "hotkeys/ShortcutHotKey.h"
#include "hotkeys/SpokenShortcut.h"
#include "library/Snippet.h"
#include "notifications/CopyOnlyNotifier.h"
#include "preferences/PreferencesModel.h"
#include "quick_picker/QuickPickerRowModel.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Every text the program builds around a shortcut or a modifier, for every key it knows (and one it
// doesn't) under every mask of the four modifiers (and one with a stray bit).
QStringList shortcutTexts() {
    QList<qint64> keyCodes{55};
    for (const auto& [keyCode, name] : Snippet::keyCodeNames())
        keyCodes.append(keyCode);
    QList<qint64> masks{Snippet::commandModifier | 0x10000};
    // Counting in steps of commandModifier reaches every combination, including 0 for no
    // modifiers, provided it is the lowest modifier bit; the check below drops values that set
    // bits outside allModifiers.
    for (qint64 mask = 0; mask <= Snippet::allModifiers; mask += Snippet::commandModifier) {
        if ((mask & ~Snippet::allModifiers) == 0)
            masks.append(mask);
    }
    Snippet holder = Snippet::makeNew();
    holder.label = QStringLiteral("Holder");
    // Dereferencing the last entry relies on a missing key code always yielding a validation
    // message.
    QStringList texts{ShortcutHotKey::invalidCombinationMessage, CopyOnlyNotifier::copyOnlyBody,
                      CopyOnlyNotifier::copyOnlyFallbackMessage, PreferencesModel::shortcutsMustDifferMessage,
                      *Snippet::shortcutValidationMessage(std::nullopt, Snippet::commandModifier)};
    for (const LaunchSplashContent::Example& example : LaunchSplashContent({}).examples)
        texts << example.shortcut;
    for (const qint64 keyCode : keyCodes) {
        for (const qint64 mask : masks) {
            Snippet snippet = Snippet::makeNew();
            snippet.keyCode = keyCode;
            snippet.modifiers = mask;
            // The holder takes the same combination as the snippet, so the second failure message
            // is built with another snippet already on that shortcut.
            holder.keyCode = keyCode;
            holder.modifiers = mask;
            const MenuBarModel::Row row(snippet, {snippet.id}, true);
            // Each pair adds 11 texts. A valid shortcut may contribute an empty one, which cannot
            // match.
            texts << Snippet::shortcutDisplayString(keyCode, mask) << Snippet::spokenShortcut(keyCode, mask)
                  << snippet.shortcutValidationMessage().value_or(QString())
                  << SpokenShortcut::forSnippet(snippet, true, false, false)
                  << SpokenShortcut::forSnippet(snippet, false, true, false)
                  << SpokenShortcut::forSnippet(snippet, false, false, true)
                  << QuickPickerRowModel::shortcutText(snippet) << row.title << row.accessibilityLabel
                  << ShortcutHotKey::registrationFailureMessage(keyCode, mask, {}, QStringLiteral("window"))
                  << ShortcutHotKey::registrationFailureMessage(keyCode, mask, {holder},
                                                                QStringLiteral("Quick Picker"));
        }
    }
    return texts;
}

// Matching is case-sensitive and by whole word, so "Optional" would pass while "Option" fails.
TEST(ShortcutTexts, NameKeysAndModifiersTheWayTheDesktopDoes) {
    // The modifier glyphs, the glyph names of keys, and the modifier words of another platform.
    const QRegularExpression foreign(QStringLiteral("[⌘⌥⌃⇧↩⇥⎋⌤⌧⌫⌦↖↘⇞⇟]|\\bCommand\\b|\\bOption\\b"));
    const QStringList texts = shortcutTexts();
    // Guards against passing on a nearly empty list: 17 masks times 11 texts is 187 per key, so
    // about 54 keys are needed.
    ASSERT_GT(texts.size(), 10000);
    for (const QString& text : texts)
        EXPECT_FALSE(foreign.match(text).hasMatch()) << text.toStdString();
}

} // namespace
