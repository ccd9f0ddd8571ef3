#include "info_windows/StatisticsSearch.h"

QString StatisticsSearch::folded(const QString& text) {
    // Plain ASCII needs only case folding; everything else is decomposed so accents can be dropped.
    bool ascii = true;
    for (QChar character : text) {
        if (character.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toCaseFolded();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString stripped;
    stripped.reserve(decomposed.size());
    for (QChar character : decomposed) {
        if (character.category() != QChar::Mark_NonSpacing)
            stripped.append(character);
    }
    // Simple case folding keeps "ß"; people type "ss" for it.
    return stripped.toCaseFolded().replace(QChar(0x00DF), QStringLiteral("ss"));
}

bool StatisticsSearch::contains(const QString& text, const QString& foldedQuery) {
    return folded(text).contains(foldedQuery);
}
