#pragma once

#include <QtGlobal>

// A global shortcut of the program itself (the Snippets window's and the Quick Picker's): a stored key code
// with a modifier mask, in the same form as a snippet's shortcut.
struct WindowShortcut {
    qint64 keyCode = 0;
    qint64 modifiers = 0;

    // A key of the key-name table with Command, Option or Control; Shift only in addition.
    bool isValid() const;

    bool operator==(const WindowShortcut&) const = default;
};
