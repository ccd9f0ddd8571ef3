#pragma once

#include "hotkeys/ShortcutHotKey.h"

// The global shortcut that opens the Snippets window ('Wind'). A press is `pressed()`, which the window
// router answers by opening or fronting the Snippets window.
class SnippetsShortcut : public ShortcutHotKey {
public:
    static constexpr quint32 signature = HotKeyBackend::fourCharCode("Wind");

    SnippetsShortcut(HotKeyBackend& backend, Scheduler& scheduler, const HotKeyManager& hotKeys,
                     std::function<QList<Snippet>()> snippets, QObject* parent = nullptr);
};
