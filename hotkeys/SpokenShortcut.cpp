#include "hotkeys/SpokenShortcut.h"

QString SpokenShortcut::forSnippet(const Snippet& snippet, bool conflicted, bool invalid, bool duplicate) {
    if (!snippet.keyCode || !snippet.modifiers)
        return noShortcut;
    QString spoken = Snippet::shortcutDisplayString(*snippet.keyCode, *snippet.modifiers);
    spoken.replace(QChar(0x2303), QStringLiteral("Control-"));
    spoken.replace(QChar(0x2325), QStringLiteral("Option-"));
    spoken.replace(QChar(0x21E7), QStringLiteral("Shift-"));
    spoken.replace(QChar(0x2318), QStringLiteral("Command-"));
    if (invalid)
        return spoken + u", can't be used \u2014 record it again"_qs;
    if (duplicate)
        return spoken + QStringLiteral(", another snippet already uses this shortcut");
    if (conflicted)
        return spoken + QStringLiteral(", couldn't register");
    return spoken;
}
