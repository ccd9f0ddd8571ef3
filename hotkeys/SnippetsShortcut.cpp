/*
 * Only forwards to the base class, adding this shortcut's fixed signature and two fixed strings;
 * it overrides none of the behaviour.
 */
#include "hotkeys/SnippetsShortcut.h"

SnippetsShortcut::SnippetsShortcut(HotKeyBackend& backend, Scheduler& scheduler, const HotKeyManager& hotKeys,
                                   std::function<QList<Snippet>()> snippets, QObject* parent)
    : ShortcutHotKey({signature, QStringLiteral("WindowShortcut"), QStringLiteral("window")}, backend,
                     scheduler, hotKeys, std::move(snippets), parent) {}
