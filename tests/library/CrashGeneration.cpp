#include "tests/library/CrashGeneration.h"

#include "library/Decimal.h"

#include <string>

namespace {
const QString textPrefix = QStringLiteral("generation ");
}

QList<Snippet> CrashGeneration::snippets(qint64 generation) {
    QList<Snippet> snippets;
    const int count = 20 + static_cast<int>(generation % 31);
    for (int index = 0; index < count; ++index) {
        Snippet snippet;
        snippet.id = QUuid(static_cast<uint>(index + 1), 0x4b51, 0x1000, 0x80, 0, 0, 0, 0, 0, 0, 0);
        snippet.label = QStringLiteral("Snippet %1").arg(index);
        snippet.text = textPrefix + QString::number(generation) + QLatin1Char(' ') +
                       QString(50 + static_cast<int>((generation * 7 + index) % 200), QLatin1Char('x'));
        if (index == 0 && generation % 3 == 0) {
            snippet.extraFields.emplace(
                QStringLiteral("generation"),
                SnippetJSONValue::fromNumber(*Decimal::fromLiteral(std::to_string(generation))));
        }
        snippets.append(snippet);
    }
    return snippets;
}

std::optional<qint64> CrashGeneration::generationOf(const QList<Snippet>& snippets) {
    if (snippets.isEmpty() || !snippets.first().text.startsWith(textPrefix))
        return std::nullopt;
    bool isNumber = false;
    const qint64 generation =
        snippets.first().text.mid(textPrefix.size()).section(QLatin1Char(' '), 0, 0).toLongLong(&isNumber);
    if (!isNumber || snippets != CrashGeneration::snippets(generation))
        return std::nullopt;
    return generation;
}
