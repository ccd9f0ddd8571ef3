#pragma once

#include "hotkeys/ShortcutHotKey.h"

// The global shortcut of the Quick Picker ('Pick'). A press is `pressed()`, which the application answers by
// toggling the Quick Picker panel.
// Snippet hot keys never take the combination it holds (`registeredShortcut()`).
class QuickPickerShortcut : public ShortcutHotKey {
public:
    static constexpr quint32 signature = HotKeyBackend::fourCharCode("Pick");

    QuickPickerShortcut(HotKeyBackend& backend, Scheduler& scheduler, const HotKeyManager& hotKeys,
                        std::function<QList<Snippet>()> snippets, QObject* parent = nullptr);
};
