#pragma once

#include <QString>
#include <string_view>

// What Unicode says about a text's lines and characters, where QString counts UTF-16 units.
class UnicodeText {
public:
    // A line break code point: LF, VT, FF, CR, NEL, LS or PS. Each is in the BMP, so one UTF-16 unit decides.
    static bool isLineBreak(char16_t unit);
    // User-perceived characters (grapheme clusters).
    static qsizetype characterCount(const QString& text);
    // Stored text as it was saved: unlike QString::fromUtf8, a leading U+FEFF is the text's own character and
    // stays. Every reader of the data and import files decodes its strings through this.
    static QString fromUtf8(std::string_view utf8);
    // Gives back the room a decoder set aside for one UTF-16 unit a byte when the text came to far fewer: a
    // non-Latin text would otherwise hold two or three times its size for as long as it is kept.
    static QString fitted(QString text);
};
