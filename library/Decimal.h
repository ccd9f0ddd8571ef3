#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>
#include <string_view>

// A JSON number kept exactly: up to 38 significant digits, exponent -128..127.
// Compared by value; written back with the text it was read from.
class Decimal {
public:
    static constexpr int maximumDigits = 38;
    static constexpr int minimumExponent = -128;
    static constexpr int maximumExponent = 127;

    // nullopt when the text is not a JSON number or the value does not fit.
    static std::optional<Decimal> fromLiteral(std::string_view jsonNumber);
    // The same test without keeping anything.
    static bool canHold(std::string_view jsonNumber);

    QByteArray literal() const { return m_literal; }
    // The value when it is a whole number that fits in 64 bits.
    std::optional<qint64> integerValue() const;
    bool operator==(const Decimal& other) const;

private:
    Decimal() = default;
    // Fills in the value without the literal; false when it is not a number or does not fit.
    bool readValue(std::string_view jsonNumber);

    QByteArray m_literal;
    // value = (negative ? -1 : 1) * mantissa * 10^exponent, mantissa without trailing zeros
    unsigned __int128 m_mantissa = 0;
    int m_exponent = 0;
    bool m_negative = false;
};
