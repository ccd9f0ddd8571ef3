#pragma once

#include <QString>

// What Unicode says about a text's lines and characters, where QString counts UTF-16 units.
class UnicodeText {
public:
    // A line break code point: LF, VT, FF, CR, NEL, LS or PS. Each is in the BMP, so one UTF-16 unit decides.
    static bool isLineBreak(char16_t unit);
    // User-perceived characters (grapheme clusters).
    static qsizetype characterCount(const QString& text);
};
