/*
 * Builds, reads, compares and writes JSON values whose kind tag and stored payload are set
 * together by the from functions. The accessors look at the payload, not the tag, and fall back to
 * an empty or zero result when it has another type. Comparison and writing switch on the tag and
 * recurse through arrays and objects. Those two sit behind shared pointers to const data, so
 * copying a value shares its contents instead of copying the tree.
 */
#include "library/SnippetJSONValue.h"

#include "library/CanonicalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

SnippetJSONValue SnippetJSONValue::fromString(QString value) {
    return {Kind::String, std::move(value)};
}

SnippetJSONValue SnippetJSONValue::fromNumber(Decimal value) {
    return {Kind::Number, std::move(value)};
}

SnippetJSONValue SnippetJSONValue::fromFloatingPoint(double value) {
    // The empty literal tells appendCompactJson to format the double itself.
    return {Kind::FloatingPoint, FloatingPointValue{value, {}}};
}

SnippetJSONValue SnippetJSONValue::fromFloatingPoint(double value, QByteArray literal) {
    return {Kind::FloatingPoint, FloatingPointValue{value, std::move(literal)}};
}

SnippetJSONValue SnippetJSONValue::fromBool(bool value) {
    return {Kind::Bool, Storage(std::in_place_type<bool>, value)};
}

SnippetJSONValue SnippetJSONValue::fromArray(Array value) {
    // make_shared gives a non-null pointer, which array() counts on when it dereferences without a
    // test.
    return {Kind::Array, std::make_shared<const Array>(std::move(value))};
}

SnippetJSONValue SnippetJSONValue::fromObject(Object value) {
    return {Kind::Object, std::make_shared<const Object>(std::move(value))};
}

SnippetJSONValue SnippetJSONValue::null() {
    return {};
}

const QString& SnippetJSONValue::string() const {
    // Gives the calls that find no string something to refer to. Otherwise the reference points
    // into this value and lasts no longer than it does.
    static const QString empty;
    const QString* value = std::get_if<QString>(&m_storage);
    return value ? *value : empty;
}

const Decimal& SnippetJSONValue::number() const {
    static const Decimal zero = *Decimal::fromLiteral("0");
    const Decimal* value = std::get_if<Decimal>(&m_storage);
    return value ? *value : zero;
}

double SnippetJSONValue::floatingPoint() const {
    const FloatingPointValue* value = std::get_if<FloatingPointValue>(&m_storage);
    return value ? value->value : 0;
}

bool SnippetJSONValue::boolean() const {
    const bool* value = std::get_if<bool>(&m_storage);
    return value && *value;
}

const SnippetJSONValue::Array& SnippetJSONValue::array() const {
    static const Array empty;
    const auto* value = std::get_if<std::shared_ptr<const Array>>(&m_storage);
    return value ? **value : empty;
}

const SnippetJSONValue::Object& SnippetJSONValue::object() const {
    static const Object empty;
    const auto* value = std::get_if<std::shared_ptr<const Object>>(&m_storage);
    return value ? **value : empty;
}

// For [[],1] the elements give 1 and 0, so the result is 1 + 1 = 2; an empty container gives 1.
int SnippetJSONValue::depth() const {
    int deepest = 0;
    switch (m_kind) {
    case Kind::Array:
        for (const SnippetJSONValue& element : array())
            deepest = std::max(deepest, element.depth());
        return deepest + 1;
    case Kind::Object:
        for (const auto& [name, value] : object())
            deepest = std::max(deepest, value.depth());
        return deepest + 1;
    default:
        return 0;
    }
}

bool SnippetJSONValue::operator==(const SnippetJSONValue& other) const {
    // Kinds aren't converted, so a Number and a FloatingPoint of the same value are unequal.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Kind::String:
        return CanonicalText::equal(string(), other.string());
    case Kind::Number:
        return number() == other.number();
    case Kind::FloatingPoint:
        // The kept literals play no part, so values read from different texts can be equal.
        return floatingPoint() == other.floatingPoint();
    case Kind::Bool:
        return boolean() == other.boolean();
    case Kind::Array:
        return array() == other.array();
    case Kind::Object:
        return objectsEqual(object(), other.object());
    case Kind::Null:
        return true;
    }
    return false;
}

bool SnippetJSONValue::objectsEqual(const Object& left, const Object& right) {
    if (left.size() != right.size())
        return false;
    for (const auto& [name, value] : left) {
        // The lookup by key is enough when both sides spell the name alike. Otherwise the scan
        // looks for a canonically equal name, such as an accented letter written as one code point
        // on one side and as a letter with a combining accent on the other.
        auto match = right.find(name);
        if (match == right.end())
            match = std::find_if(right.begin(), right.end(), [&name](const auto& member) {
                return CanonicalText::equal(name, member.first);
            });
        if (match == right.end() || !(value == match->second))
            return false;
    }
    return true;
}

QByteArray SnippetJSONValue::toCompactJson() const {
    QByteArray out;
    appendCompactJson(out);
    return out;
}

void SnippetJSONValue::appendCompactJson(QByteArray& out) const {
    switch (m_kind) {
    case Kind::String:
        appendJsonString(out, string());
        return;
    case Kind::Number:
        out.append(number().literal());
        return;
    case Kind::FloatingPoint: {
        // The literal is needed along with the double, so the payload is fetched directly.
        // std::get throws if it has another type, so tag and payload must agree.
        const FloatingPointValue& value = std::get<FloatingPointValue>(m_storage);
        if (!value.literal.isEmpty()) {
            out.append(value.literal);
        } else if (!std::isfinite(value.value)) {
            out.append("null"); // JSON has no form for NaN or infinity
        } else {
            char buffer[32];
            // Without a format or precision, to_chars writes the shortest text that reads back as
            // the same double, so 0.1 stays 0.1. It adds no terminating zero, hence the length
            // taken from result.ptr.
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.value);
            out.append(buffer, result.ptr - buffer);
        }
        return;
    }
    case Kind::Bool:
        out.append(boolean() ? "true" : "false");
        return;
    case Kind::Array: {
        out.append('[');
        bool first = true;
        for (const SnippetJSONValue& element : array()) {
            if (!first)
                out.append(',');
            first = false;
            element.appendCompactJson(out);
        }
        out.append(']');
        return;
    }
    case Kind::Object: {
        out.append('{');
        bool first = true;
        // Members come out in the map's key order, which needn't be the order they were read in.
        for (const auto& [name, value] : object()) {
            if (!first)
                out.append(',');
            first = false;
            appendJsonString(out, name);
            out.append(':');
            value.appendCompactJson(out);
        }
        out.append('}');
        return;
    }
    case Kind::Null:
        out.append("null");
        return;
    }
}

void SnippetJSONValue::appendJsonString(QByteArray& out, QStringView text) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    // out may already hold text, so writing starts at its old end. The room is made in one step
    // because p points straight into the buffer and could dangle if out grew during the loop.
    const qsizetype start = out.size();
    // Worst case: every unit a six-byte \u00XX escape, plus the quotes.
    out.resize(start + text.size() * 6 + 2);
    char* p = out.data() + start;
    *p++ = '"';
    const char16_t* units = text.utf16();
    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != '"' && unit != '\\') {
                *p++ = static_cast<char>(unit);
                continue;
            }
            *p++ = '\\';
            switch (unit) {
            case '"':
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                break;
            case '\b':
                *p++ = 'b';
                break;
            case '\f':
                *p++ = 'f';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\r':
                *p++ = 'r';
                break;
            case '\t':
                *p++ = 't';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = hexDigits[unit >> 4];
                *p++ = hexDigits[unit & 0xF];
            }
        } else if (unit < 0x800) {
            *p++ = static_cast<char>(0xC0 | (unit >> 6));
            *p++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < count && QChar::isLowSurrogate(units[i + 1])) {
            // ++i takes in the low surrogate so that the loop doesn't meet it again. D83D DE00
            // becomes 0x1F600 and is written as F0 9F 98 80.
            const char32_t codePoint = QChar::surrogateToUcs4(unit, units[++i]);
            *p++ = static_cast<char>(0xF0 | (codePoint >> 18));
            *p++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            // A lone surrogate has no UTF-8 form; it becomes U+FFFD.
            const char16_t bmp = QChar::isSurrogate(unit) ? char16_t(0xFFFD) : unit;
            *p++ = static_cast<char>(0xE0 | (bmp >> 12));
            *p++ = static_cast<char>(0x80 | ((bmp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (bmp & 0x3F));
        }
    }
    *p++ = '"';
    // Cuts off the unused room: a single line feed written to an empty out reserves 8 bytes and
    // keeps 4.
    out.resize(p - out.data());
}
