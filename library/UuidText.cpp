#include "library/UuidText.h"

QString UuidText::format(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

std::optional<QUuid> UuidText::parse(const QString& text) {
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype index = 0; index < 36; ++index) {
        const char16_t c = text.at(index).unicode();
        const bool hyphenPlace = index == 8 || index == 13 || index == 18 || index == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hyphenPlace ? c != '-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}
