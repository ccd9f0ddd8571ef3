/*
 * Answers questions about text that UTF-16 units alone can't, and decodes stored UTF-8 into
 * strings without much unused capacity.
 */
#include "library/UnicodeText.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

bool UnicodeText::isLineBreak(char16_t unit) {
    switch (unit) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

qsizetype UnicodeText::characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each step crosses one cluster, so an empty text gives 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString UnicodeText::fromUtf8(std::string_view utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return fitted(decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size()))));
}

// Example: 900 bytes of three-byte characters give 300 units; 600 spare exceeds 300 / 8 + 8 = 45,
// so it is squeezed.
QString UnicodeText::fitted(QString text) {
    // A little spare room is not worth a reallocation on every string of a large file.
    if (text.capacity() - text.size() > text.size() / 8 + 8)
        text.squeeze();
    return text;
}
