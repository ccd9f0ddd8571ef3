/*
 * Supplies the signature, error domain and display name; ShortcutHotKey does the registering, the
 * press handling and the reporting of a lost hot key.
 */
#include "hotkeys/QuickPickerShortcut.h"

QuickPickerShortcut::QuickPickerShortcut(HotKeyBackend& backend, Scheduler& scheduler,
                                         const HotKeyManager& hotKeys,
                                         std::function<QList<Snippet>()> snippets, QObject* parent)
    : ShortcutHotKey({signature, QStringLiteral("QuickPickerShortcut"), QStringLiteral("Quick Picker")},
                     backend, scheduler, hotKeys, std::move(snippets), parent) {}
