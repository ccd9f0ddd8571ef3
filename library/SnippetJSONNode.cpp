/*
 * Reads JSON values out of a flat list of entries that lie in document order, each container
 * followed by its contents. An entry's `next` is the index just past everything inside it, so
 * walking siblings jumps over nested values without visiting them. The meaning of `flag` depends
 * on the kind: escapes present in a string, the value of a boolean, something unreadable inside an
 * array or object. Nodes are only a view of the entries and the source text, which must outlive
 * them; strings are decoded when asked for, and toValue() builds a tree of its own.
 */
#include "library/SnippetJSONNode.h"

#include "library/UnicodeText.h"

#include <QHash>
#include <charconv>
#include <cmath>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// A snippet's member names come up in every snippet object: these share one string instead of a new one each.
QString knownMemberName(std::string_view body) {
    static const std::pair<std::string_view, QString> names[] = {{"id", QStringLiteral("id")},
                                                                 {"label", QStringLiteral("label")},
                                                                 {"text", QStringLiteral("text")},
                                                                 {"keyCode", QStringLiteral("keyCode")},
                                                                 {"modifiers", QStringLiteral("modifiers")},
                                                                 {"windows", QStringLiteral("windows")}};
    for (const auto& [bytes, name] : names) {
        if (body == bytes)
            return name;
    }
    return QString();
}

} // namespace

// Gives the double a literal stands for, a zero for one too small to represent, and nothing for
// one too large or malformed. The range error alone doesn't say which way it went, so the sign of
// the decimal magnitude decides.
std::optional<double> SnippetJSONNode::finiteDouble(std::string_view literal) {
    double value = 0;
    const std::from_chars_result result =
        std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (result.ec == std::errc() && std::isfinite(value))
        return value;
    if (result.ec != std::errc::result_out_of_range)
        return std::nullopt;
    // Out of range either way: find the decimal magnitude to tell tiny from huge.
    const size_t exponentAt = literal.find_first_of("eE");
    const std::string_view mantissa = literal.substr(0, exponentAt);
    long long magnitude = 0;
    if (exponentAt != std::string_view::npos) {
        long long exponent = 0;
        const std::string_view written = literal.substr(exponentAt + 1);
        // The sign is skipped here and applied below; the cap keeps an exponent of many digits
        // from overflowing.
        for (const char c : written)
            if (c >= '0' && c <= '9')
                exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
        magnitude = written.front() == '-' ? -exponent : exponent;
    }
    const size_t point = mantissa.find('.');
    const std::string_view integerPart = mantissa.substr(0, point);
    const size_t firstSignificant = integerPart.find_first_not_of("-0");
    if (firstSignificant != std::string_view::npos) {
        // Integer digits from the first nonzero one raise the magnitude: 12e400 gives 400 + 2 =
        // 402, too large.
        magnitude += static_cast<long long>(integerPart.size() - firstSignificant);
    } else if (point != std::string_view::npos) {
        const std::string_view fraction = mantissa.substr(point + 1);
        // Zeros after the point lower it: 0.001e-400 gives -400 - 2 = -402, so the result is zero.
        // The min covers a fraction of zeros only, where the search finds nothing.
        magnitude -= static_cast<long long>(std::min(fraction.find_first_not_of('0'), fraction.size()));
    }
    if (magnitude > 0)
        return std::nullopt;
    // The sign of the literal survives as negative zero.
    return literal.front() == '-' ? -0.0 : 0.0;
}

QString SnippetJSONNode::decodeString(std::string_view body, bool hasEscapes) {
    if (!hasEscapes)
        return UnicodeText::fromUtf8(body);
    // The reader has checked the text: every escape and UTF-8 sequence here is complete and valid.
    QString result(static_cast<qsizetype>(body.size()), Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(result.data());
    char16_t* out = start;
    const char* text = body.data();
    const char* const end = text + body.size();
    while (text != end) {
        const unsigned char byte = static_cast<unsigned char>(*text);
        if (byte == '\\') {
            const char kind = text[1];
            text += 2;
            switch (kind) {
            case 'b':
                *out++ = u'\b';
                break;
            case 'f':
                *out++ = u'\f';
                break;
            case 'n':
                *out++ = u'\n';
                break;
            case 'r':
                *out++ = u'\r';
                break;
            case 't':
                *out++ = u'\t';
                break;
            case 'u':
                *out++ = static_cast<char16_t>((hexValue(text[0]) << 12) | (hexValue(text[1]) << 8) |
                                               (hexValue(text[2]) << 4) | hexValue(text[3]));
                text += 4;
                break;
            // A quote, slash or backslash stands for itself.
            default:
                *out++ = static_cast<char16_t>(kind);
                break;
            }
        } else if (byte < 0x80) {
            *out++ = byte;
            ++text;
        } else if (byte < 0xE0) {
            *out++ = static_cast<char16_t>(((byte & 0x1F) << 6) | (text[1] & 0x3F));
            text += 2;
        } else if (byte < 0xF0) {
            *out++ =
                static_cast<char16_t>(((byte & 0x0F) << 12) | ((text[1] & 0x3F) << 6) | (text[2] & 0x3F));
            text += 3;
        } else {
            // Code points above U+FFFF need two units: F0 9F 98 80 gives U+1F600, written as D83D
            // DE00.
            const char32_t codePoint =
                ((byte & 0x07) << 18) | ((text[1] & 0x3F) << 12) | ((text[2] & 0x3F) << 6) | (text[3] & 0x3F);
            *out++ = QChar::highSurrogate(codePoint);
            *out++ = QChar::lowSurrogate(codePoint);
            text += 4;
        }
    }
    result.truncate(out - start);
    return UnicodeText::fitted(std::move(result));
}

QString SnippetJSONNode::string() const {
    return kind() == Kind::String ? decodeString(text(), entry().flag) : QString();
}

bool SnippetJSONNode::boolean() const {
    return kind() == Kind::Bool && entry().flag;
}

std::optional<qint64> SnippetJSONNode::integerValue() const {
    if (kind() != Kind::Number)
        return std::nullopt;
    // The dereference relies on a Number entry holding a literal that Decimal accepts. A
    // FloatingPoint entry has already returned empty above.
    return Decimal::fromLiteral(text())->integerValue();
}

bool SnippetJSONNode::containsUnreadable() const {
    switch (kind()) {
    case Kind::Unreadable:
        return true;
    case Kind::Array:
    case Kind::Object:
        return entry().flag;
    default:
        return false;
    }
}

size_t SnippetJSONNode::childCount() const {
    size_t count = 0;
    // An object's entries alternate between a name and its value.
    const bool isObject = kind() == Kind::Object;
    // For {"a":[1,2],"b":3} at index 0 the entries are the object, a, the array, 1, 2, b and 3.
    // From a at 1 the array's `next` leads to b at 5, and the `next` of the 3 leads to 7, the end:
    // two children.
    for (qsizetype index = m_index + 1; index < entry().next;
         index = m_entries[index + (isObject ? 1 : 0)].next)
        ++count;
    return count;
}

std::vector<SnippetJSONNode> SnippetJSONNode::elements() const {
    std::vector<SnippetJSONNode> elements;
    if (kind() != Kind::Array)
        return elements;
    elements.reserve(childCount());
    for (qsizetype index = m_index + 1; index < entry().next; index = m_entries[index].next)
        elements.push_back(at(index));
    return elements;
}

std::vector<std::pair<QString, SnippetJSONNode>> SnippetJSONNode::members() const {
    std::vector<std::pair<QString, SnippetJSONNode>> members;
    if (kind() != Kind::Object)
        return members;
    members.reserve(childCount());
    for (qsizetype index = m_index + 1; index < entry().next; index = m_entries[index + 1].next) {
        const SnippetJSONNode name = at(index);
        QString known = name.entry().flag ? QString() : knownMemberName(name.text());
        members.emplace_back(known.isNull() ? name.string() : std::move(known), at(index + 1));
    }

    // The last of members that share a name wins.
    const size_t count = members.size();
    std::vector<bool> superseded(count, false);
    bool anySuperseded = false;
    if (count <= 16) {
        for (size_t i = 0; i + 1 < count; ++i)
            for (size_t j = i + 1; j < count && !superseded[i]; ++j)
                if (members[i].first == members[j].first)
                    superseded[i] = anySuperseded = true;
    } else {
        QHash<QString, size_t> lastIndex;
        lastIndex.reserve(static_cast<qsizetype>(count));
        // Each insert replaces an earlier one for the same name, so the hash ends with the last
        // index of every name; fewer entries than members means there were duplicates.
        for (size_t i = 0; i < count; ++i)
            lastIndex.insert(members[i].first, i);
        if (static_cast<size_t>(lastIndex.size()) != count)
            for (size_t i = 0; i < count; ++i)
                if (lastIndex.value(members[i].first) != i)
                    superseded[i] = anySuperseded = true;
    }
    if (anySuperseded) {
        // Survivors move down in document order: of a, b, a the first is dropped, leaving b, a.
        size_t kept = 0;
        for (size_t i = 0; i < count; ++i)
            if (!superseded[i])
                members[kept++] = std::move(members[i]);
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
    }
    return members;
}

std::optional<SnippetJSONNode> SnippetJSONNode::member(QStringView name) const {
    std::optional<SnippetJSONNode> found;
    if (kind() != Kind::Object)
        return found;
    // No early exit on a match: the last member of that name must win, as in members().
    for (qsizetype index = m_index + 1; index < entry().next; index = m_entries[index + 1].next)
        if (at(index).string() == name)
            found = at(index + 1);
    return found;
}

std::optional<SnippetJSONValue> SnippetJSONNode::toValue() const {
    // This check covers the whole subtree, so the toValue() calls on children below give a value
    // and can be dereferenced.
    if (containsUnreadable())
        return std::nullopt;
    switch (kind()) {
    case Kind::String:
        return SnippetJSONValue::fromString(string());
    case Kind::Number:
        return SnippetJSONValue::fromNumber(*Decimal::fromLiteral(text()));
    case Kind::FloatingPoint:
        return SnippetJSONValue::fromFloatingPoint(*finiteDouble(text()),
                                                   QByteArray(text().data(), entry().length));
    case Kind::Bool:
        return SnippetJSONValue::fromBool(entry().flag);
    case Kind::Null:
        return SnippetJSONValue::null();
    case Kind::Unreadable:
        return std::nullopt;
    case Kind::Array: {
        SnippetJSONValue::Array array;
        array.reserve(childCount());
        for (qsizetype index = m_index + 1; index < entry().next; index = m_entries[index].next)
            array.push_back(*at(index).toValue());
        return SnippetJSONValue::fromArray(std::move(array));
    }
    case Kind::Object: {
        // Assigning in document order leaves the last of members that share a name.
        SnippetJSONValue::Object object;
        for (qsizetype index = m_index + 1; index < entry().next; index = m_entries[index + 1].next)
            object.insert_or_assign(at(index).string(), *at(index + 1).toValue());
        return SnippetJSONValue::fromObject(std::move(object));
    }
    }
    return std::nullopt;
}
