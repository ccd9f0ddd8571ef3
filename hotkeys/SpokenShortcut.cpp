#include "hotkeys/SpokenShortcut.h"

QString SpokenShortcut::forSnippet(const Snippet& snippet, bool conflicted, bool invalid, bool duplicate) {
    if (!snippet.keyCode || !snippet.modifiers)
        return noShortcut;
    const QString spoken = Snippet::spokenShortcut(*snippet.keyCode, *snippet.modifiers);
    if (invalid)
        return spoken + u", can't be used \u2014 record it again"_qs;
    if (duplicate)
        return spoken + QStringLiteral(", another snippet already uses this shortcut");
    if (conflicted)
        return spoken + QStringLiteral(", couldn't register");
    return spoken;
}
