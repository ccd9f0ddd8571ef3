#include "library/UuidText.h"

namespace {

// Written and read digit by digit: ids are formatted and parsed for every snippet of every file.
void appendHex(char16_t*& out, quint32 value, int digits) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        *out++ = char16_t(hexDigits[(value >> shift) & 0xF]);
}

quint32 hexValue(const QString& text, qsizetype from, int digits) {
    quint32 value = 0;
    for (qsizetype index = from; index < from + digits; ++index) {
        const char16_t c = text.at(index).unicode();
        value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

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
    for (qsizetype index = 0; index < 36; ++index) {
        const char16_t c = text.at(index).unicode();
        const bool hyphenPlace = index == 8 || index == 13 || index == 18 || index == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hyphenPlace ? c != '-' : !hex)
            return std::nullopt;
    }
    return QUuid(hexValue(text, 0, 8), ushort(hexValue(text, 9, 4)), ushort(hexValue(text, 14, 4)),
                 uchar(hexValue(text, 19, 2)), uchar(hexValue(text, 21, 2)), uchar(hexValue(text, 24, 2)),
                 uchar(hexValue(text, 26, 2)), uchar(hexValue(text, 28, 2)), uchar(hexValue(text, 30, 2)),
                 uchar(hexValue(text, 32, 2)), uchar(hexValue(text, 34, 2)));
}
