#include "library/UuidText.h"

#include <array>

namespace {

// Written and read digit by digit: ids are formatted and parsed for every snippet of every file.
void appendHex(char16_t*& out, quint32 value, int digits) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        *out++ = char16_t(hexDigits[(value >> shift) & 0xF]);
}

// The value of each character as a hex digit, or 16 for any other character below 128.
constexpr std::array<quint8, 128> hexDigitValues = [] {
    std::array<quint8, 128> values{};
    values.fill(16);
    for (int digit = 0; digit < 10; ++digit)
        values['0' + digit] = quint8(digit);
    for (int letter = 0; letter < 6; ++letter) {
        values['a' + letter] = quint8(10 + letter);
        values['A' + letter] = quint8(10 + letter);
    }
    return values;
}();

// Where the 32 digits of the 8-4-4-4-12 form stand.
constexpr std::array<quint8, 32> digitPlaces = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11,
                                                12, 14, 15, 16, 17, 19, 20, 21, 22, 24, 25,
                                                26, 27, 28, 29, 30, 31, 32, 33, 34, 35};

} // namespace

QString UuidText::format(const QUuid& id) {
    QString text(36, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    appendHex(out, id.data1, 8);
    *out++ = u'-';
    appendHex(out, id.data2, 4);
    *out++ = u'-';
    appendHex(out, id.data3, 4);
    *out++ = u'-';
    appendHex(out, id.data4[0], 2);
    appendHex(out, id.data4[1], 2);
    *out++ = u'-';
    for (int index = 2; index < 8; ++index)
        appendHex(out, id.data4[index], 2);
    return text;
}

std::optional<QUuid> UuidText::parse(const QString& text) {
    if (text.size() != 36)
        return std::nullopt;
    const auto* const characters = reinterpret_cast<const char16_t*>(text.constData());
    if (characters[8] != u'-' || characters[13] != u'-' || characters[18] != u'-' || characters[23] != u'-')
        return std::nullopt;
    // Read without a branch a digit; any character that is no hex digit sets bit 16 in `refused`.
    std::array<quint8, 32> digits{};
    quint32 refused = 0;
    for (size_t index = 0; index < digits.size(); ++index) {
        const char16_t c = characters[digitPlaces[index]];
        digits[index] = c < 128 ? hexDigitValues[c] : 16;
        refused |= digits[index];
    }
    if (refused & 16)
        return std::nullopt;
    const auto value = [&digits](size_t from, size_t count) {
        quint32 number = 0;
        for (size_t index = from; index < from + count; ++index)
            number = number * 16 + digits[index];
        return number;
    };
    return QUuid(value(0, 8), ushort(value(8, 4)), ushort(value(12, 4)), uchar(value(16, 2)),
                 uchar(value(18, 2)), uchar(value(20, 2)), uchar(value(22, 2)), uchar(value(24, 2)),
                 uchar(value(26, 2)), uchar(value(28, 2)), uchar(value(30, 2)));
}
