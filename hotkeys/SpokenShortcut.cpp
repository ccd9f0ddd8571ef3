#include "hotkeys/SpokenShortcut.h"

QString SpokenShortcut::forSnippet(const Snippet& snippet, bool conflicted, bool invalid, bool duplicate) {
    // A problem is spoken even without a complete shortcut: an invalid one may lack its key.
    const QString spoken = snippet.keyCode && snippet.modifiers
                               ? Snippet::spokenShortcut(*snippet.keyCode, *snippet.modifiers)
                               : noShortcut;
    if (invalid)
        return spoken + u", can't be used \u2014 record it again"_qs;
    if (duplicate)
        return spoken + QStringLiteral(", another snippet already uses this shortcut");
    if (conflicted)
        return spoken + QStringLiteral(", couldn't register");
    return spoken;
}
