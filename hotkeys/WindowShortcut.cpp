/*
 * Holds the program's own shortcuts to the rule for snippets' shortcuts.
 */
#include "hotkeys/WindowShortcut.h"

#include "library/Snippet.h"

bool WindowShortcut::isValid() const {
    return Snippet::isValidCombination(keyCode, modifiers);
}
