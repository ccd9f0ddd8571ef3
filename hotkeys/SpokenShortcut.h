#pragma once

#include "library/Snippet.h"

#include <QString>

// How a screen reader says a snippet's shortcut: the modifiers as words ("Control-Alt-S") and the first
// problem that applies to it. The Quick Picker rows, the menu rows and the Snippets window all use it.
class SpokenShortcut {
public:
    static inline const QString noShortcut = QStringLiteral("No shortcut");

    static QString forSnippet(const Snippet& snippet, bool conflicted, bool invalid, bool duplicate);
};
