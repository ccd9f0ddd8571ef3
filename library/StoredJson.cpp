/*
 * Converts between the JSON library's UTF-8 strings and numbers and Qt's types, keeping a leading
 * U+FEFF in text.
 */
#include "library/StoredJson.h"

#include "library/UnicodeText.h"

#include <limits>

QString StoredJson::text(const std::string& utf8) {
    return UnicodeText::fromUtf8(utf8);
}

std::string StoredJson::utf8(const QString& text) {
    return text.toStdString();
}

std::optional<qint64> StoredJson::integer(const nlohmann::json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    // Unsigned values count as integers too, so they are ranged here: 9223372036854775807 passes,
    // one more is refused.
    if (value.is_number_unsigned() && value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
        return qint64(value.get<quint64>());
    return std::nullopt;
}

QByteArray StoredJson::bytesOf(const nlohmann::json& value) {
    return QByteArray::fromStdString(value.dump());
}
