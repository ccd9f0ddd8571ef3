/*
 * Parses a JSON number by hand into a sign, a 128-bit mantissa and a power of ten, with no
 * floating-point step that could round it. readValue does the checking and normalizing for both
 * fromLiteral and canHold. Stripping zeros at both ends gives each value a single representation,
 * which integerValue and the comparison rely on.
 */
#include "library/Decimal.h"

#include <algorithm>
#include <limits>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<Decimal> Decimal::fromLiteral(std::string_view jsonNumber) {
    Decimal decimal;
    if (!decimal.readValue(jsonNumber))
        return std::nullopt;
    decimal.m_literal = QByteArray(jsonNumber.data(), static_cast<qsizetype>(jsonNumber.size()));
    return decimal;
}

bool Decimal::canHold(std::string_view jsonNumber) {
    return Decimal().readValue(jsonNumber);
}

// Must run on a freshly constructed object: the mantissa is accumulated onto its initial 0, and a
// zero value returns before any field is set.
bool Decimal::readValue(std::string_view jsonNumber) {
    const char* p = jsonNumber.data();
    const char* const end = p + jsonNumber.size();
    const bool negative = p != end && *p == '-';
    if (negative)
        ++p;
    if (p == end || !isDigit(*p))
        return false;
    const char* const integerBegin = p;
    // A leading 0 must stand alone, as JSON demands: for "012" the scan stops after the 0 and the
    // leftover "12" fails the end check below.
    if (*p == '0')
        ++p;
    else
        while (p != end && isDigit(*p))
            ++p;
    const char* const integerEnd = p;
    const char* fractionBegin = p;
    const char* fractionEnd = p;
    if (p != end && *p == '.') {
        fractionBegin = ++p;
        while (p != end && isDigit(*p))
            ++p;
        fractionEnd = p;
        if (fractionBegin == fractionEnd)
            return false;
    }
    // Saturates far outside the accepted range so huge exponents cannot overflow.
    long long writtenExponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool exponentNegative = false;
        if (p != end && (*p == '+' || *p == '-'))
            exponentNegative = *p++ == '-';
        if (p == end || !isDigit(*p))
            return false;
        while (p != end && isDigit(*p)) {
            writtenExponent = std::min(writtenExponent * 10 + (*p - '0'), 1'000'000'000LL);
            ++p;
        }
        if (exponentNegative)
            writtenExponent = -writtenExponent;
    }
    if (p != end)
        return false;

    // The digits of integer and fraction part, read as one whole number.
    const std::string_view integerDigits(integerBegin, integerEnd - integerBegin);
    const std::string_view fractionDigits(fractionBegin, fractionEnd - fractionBegin);
    const auto digitAt = [&](size_t index) {
        return index < integerDigits.size() ? integerDigits[index]
                                            : fractionDigits[index - integerDigits.size()];
    };
    const size_t digitTotal = integerDigits.size() + fractionDigits.size();
    size_t first = 0;
    while (first < digitTotal && digitAt(first) == '0')
        ++first;

    if (first == digitTotal)
        return true; // zero, whatever its sign or exponent
    size_t last = digitTotal;
    while (digitAt(last - 1) == '0')
        --last;
    const long long digitCount = static_cast<long long>(last - first);
    // Each fraction digit lowers the exponent by one and each stripped trailing zero raises it by
    // one. For "12.50e3" the digits are 1250, the kept ones 125, and the exponent is 3 - 2 + 1 =
    // 2, so the value is 125 * 10^2.
    const long long exponent = writtenExponent - static_cast<long long>(fractionDigits.size()) +
                               static_cast<long long>(digitTotal - last);
    // A short mantissa can take zeros back to bring a large exponent into range (1e128 = 10e127).
    if (digitCount > maximumDigits || exponent < minimumExponent ||
        exponent > maximumExponent + (maximumDigits - digitCount))
        return false;
    // At most 38 digits get here, and 10^38 - 1 fits in 128 bits, so this cannot overflow.
    for (size_t index = first; index < last; ++index)
        m_mantissa = m_mantissa * 10 + static_cast<unsigned>(digitAt(index) - '0');
    m_exponent = static_cast<int>(exponent);
    m_negative = negative;
    return true;
}

std::optional<qint64> Decimal::integerValue() const {
    // The mantissa has no trailing zeros, so a negative exponent means a real fractional part:
    // 1.50 is kept as 15 * 10^-1, while 1.0 is 1 * 10^0 and passes.
    if (m_exponent < 0)
        return std::nullopt;
    // Negative numbers reach one further, to 2^63 instead of 2^63 - 1.
    const unsigned __int128 limit =
        static_cast<unsigned __int128>(std::numeric_limits<qint64>::max()) + (m_negative ? 1 : 0);
    unsigned __int128 magnitude = m_mantissa;
    if (magnitude > limit)
        return std::nullopt;
    for (int i = 0; i < m_exponent && magnitude != 0; ++i) {
        magnitude *= 10;
        if (magnitude > limit)
            return std::nullopt;
    }
    // A magnitude of 2^63 has no positive qint64 to negate, so the minimum is returned directly.
    if (m_negative)
        return magnitude == limit ? std::numeric_limits<qint64>::min() : -static_cast<qint64>(magnitude);
    return static_cast<qint64>(magnitude);
}

// The literal is left out, so 1.0 equals 1 and 1e0. Zeros all keep the default fields, which makes
// -0 equal to 0.
bool Decimal::operator==(const Decimal& other) const {
    return m_negative == other.m_negative && m_mantissa == other.m_mantissa && m_exponent == other.m_exponent;
}
