/*
 * Copies the text once, character by character, between two isolate marks, replacing line breaks
 * on the way.
 */
#include "controls/IsolatedLine.h"

namespace {

constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popDirectionalIsolate(0x2069);

bool breaksLine(QChar character) {
    return character == QLatin1Char('\n') || character == QLatin1Char('\r') ||
           character == QLatin1Char('\v') || character == QLatin1Char('\f') || character == QChar(0x0085) ||
           character == QChar::LineSeparator || character == QChar::ParagraphSeparator;
}

} // namespace

QString IsolatedLine::of(const QString& text) {
    QString line;
    line.reserve(text.size() + 2);
    line += firstStrongIsolate;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // Skips the CR of a CR LF pair so that its LF alone becomes a space: "a\r\nb" gives "a b",
        // not two spaces.
        if (text[at] == QLatin1Char('\r') && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n'))
            continue;
        line += breaksLine(text[at]) ? QChar(QLatin1Char(' ')) : text[at];
    }
    line += popDirectionalIsolate;
    return line;
}
