#pragma once

#include "library/Snippet.h"
#include "library/SnippetJSONValue.h"

#include <QString>
#include <cstddef>

// Hashes that agree with the import's equality rules: canonically equivalent texts and equal numbers
// written differently ("1.50" and "1.5") hash alike. Equal hashes are only candidates; callers still compare.
class ImportMatchKey {
public:
    // Agrees with Snippet::isEquivalentForImport: trimmed label, text, shortcut and the "windows" member.
    static size_t equivalenceHash(const Snippet& snippet);
    static size_t shortcutHash(const Snippet& snippet);
    static size_t valueHash(const SnippetJSONValue& value);
    static size_t textHash(const QString& text);
};
