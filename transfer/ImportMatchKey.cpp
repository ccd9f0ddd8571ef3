/*
 * Builds the hashes that group snippets before they are compared exactly. Texts are brought to one
 * canonical form and number literals to one spelling, and combine then folds the parts into a
 * single value. valueHash calls itself for nested arrays and objects, and equivalenceHash joins
 * label, text, shortcut and Windows value.
 */
#include "transfer/ImportMatchKey.h"

#include <QHash>
#include <algorithm>
#include <string_view>

namespace {

size_t combine(size_t seed, size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

size_t optionalHash(const std::optional<qint64>& value) {
    // Seeding with 1 keeps a present value of 0 normally apart from a missing one.
    return value ? combine(1, qHash(*value)) : 0;
}

// The number's value as text: sign, significant digits without leading or trailing zeros, and the exponent.
QByteArray canonicalNumber(std::string_view literal) {
    bool negative = false;
    size_t position = 0;
    if (position < literal.size() && literal[position] == '-') {
        negative = true;
        ++position;
    }
    QByteArray digits;
    long long exponent = 0;
    bool fraction = false;
    // Digits are gathered as one whole number while the exponent counts the places after the
    // point. Leading zeros are dropped but still count there: "0.05" gives digits 5 and exponent
    // -2, and "1.50" gives 150 and -2.
    for (; position < literal.size(); ++position) {
        const char c = literal[position];
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (!(digits.isEmpty() && c == '0'))
                digits.append(c);
            else if (fraction)
                --exponent;
            if (fraction && !digits.isEmpty())
                --exponent;
        } else {
            break;
        }
    }
    if (position < literal.size() && (literal[position] == 'e' || literal[position] == 'E')) {
        ++position;
        bool negativeExponent = false;
        if (position < literal.size() && (literal[position] == '+' || literal[position] == '-'))
            negativeExponent = literal[position++] == '-';
        long long written = 0;
        // Stopping once the value reaches 1,000,000 keeps a long run of exponent digits from
        // overflowing.
        for (; position < literal.size() && written < 1'000'000; ++position)
            written = written * 10 + (literal[position] - '0');
        exponent += negativeExponent ? -written : written;
    }
    // Each zero removed raises the exponent, so 150 with -2 becomes 15 with -1, the same as for
    // "1.5".
    while (!digits.isEmpty() && digits.endsWith('0')) {
        digits.chop(1);
        ++exponent;
    }
    // Zero loses its sign and exponent, so "-0", "0.00" and "0e5" all give "0".
    if (digits.isEmpty())
        return QByteArrayLiteral("0");
    return (negative ? QByteArrayLiteral("-") : QByteArray()) + digits + 'e' + QByteArray::number(exponent);
}

} // namespace

size_t ImportMatchKey::textHash(const QString& text) {
    // Below U+0300 there are no combining marks and nothing that composes or decomposes differently, so such
    // a text is its own canonical form.
    const bool settled = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; });
    // A text already in its canonical form comes back shared, without a copy.
    return settled ? qHash(text) : qHash(text.normalized(QString::NormalizationForm_C));
}

size_t ImportMatchKey::valueHash(const SnippetJSONValue& value) {
    using Kind = SnippetJSONValue::Kind;
    // Null returns this seed as it is, and adding 1 keeps it from being 0, which equivalenceHash
    // uses for a missing member.
    size_t hash = static_cast<size_t>(value.kind()) + 1;
    switch (value.kind()) {
    case Kind::String:
        return combine(hash, textHash(value.string()));
    case Kind::Number:
        return combine(hash, qHash(canonicalNumber(std::string_view(value.number().literal()))));
    case Kind::FloatingPoint:
        // Adding 0.0 turns -0 into 0, which compare equal.
        return combine(hash, qHash(value.floatingPoint() + 0.0));
    case Kind::Bool:
        return combine(hash, value.boolean() ? 1 : 2);
    case Kind::Array:
        // Folding the elements in turn makes their order count; an empty array keeps the bare
        // seed.
        for (const SnippetJSONValue& element : value.array())
            hash = combine(hash, valueHash(element));
        return hash;
    case Kind::Object: {
        // Object members match by canonically equal names in any order, so their hashes are summed.
        size_t members = 0;
        for (const auto& [name, member] : value.object())
            members += combine(textHash(name), valueHash(member));
        return combine(hash, members);
    }
    case Kind::Null:
        return hash;
    }
    return hash;
}

size_t ImportMatchKey::shortcutHash(const Snippet& snippet) {
    return combine(optionalHash(snippet.keyCode), optionalHash(snippet.modifiers));
}

// Whatever is hashed here must also be compared by the import's equality, and trimmed alike: an
// extra field would put equal snippets in different groups, and a duplicate would be missed.
size_t ImportMatchKey::equivalenceHash(const Snippet& snippet) {
    size_t hash = combine(textHash(snippet.label.trimmed()), textHash(snippet.text));
    hash = combine(hash, shortcutHash(snippet));
    const auto windows = snippet.extraFields.find(QStringLiteral("windows"));
    return combine(hash, windows == snippet.extraFields.end() ? 0 : valueHash(windows->second));
}
