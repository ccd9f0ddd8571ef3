/*
 * Checks a JSON text byte by byte and records its values as a flat list of entries, a container
 * before its contents, each pointing into the text by offset. Control runs from parse into
 * readValue, which calls readArray or readObject, and these call readValue again for what they
 * hold. The methods share one cursor, m_position. A method that returns false has recorded the
 * failing position through failAt, and its callers pass the false straight up so that parse can
 * turn it into a sentence.
 */
#include "library/SnippetJSONReader.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The four hex digits at text, or -1.
int readHex4(const char* text, const char* end) {
    if (end - text < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = text[i];
        if (!isHexDigit(c))
            return -1;
        // Or-ing 0x20 makes a letter lower case, so B and b both give 11. For 00e9 the value goes
        // 0, 0, 14 and then 14 * 16 + 9 = 233.
        value = value * 16 + (isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

// Skips bytes that need no attention inside a string (ASCII, no control character, quote or
// backslash), eight at a time while it can.
const char* skipPlainAscii(const char* p, const char* end) {
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t highBits = 0x8080808080808080ULL;
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        // XOR turns a matching byte into 0, and taking 1 from 0 sets its high bit. The
        // subtractions can borrow from the next byte up, but a borrow starts only at a byte that
        // is itself special, so a word of plain bytes still gives zero.
        const uint64_t quote = word ^ (ones * '"');
        const uint64_t backslash = word ^ (ones * '\\');
        // A high bit marks a byte that is 0x80 or more, below 0x20, a quote or a backslash.
        const uint64_t special =
            (word | (word - ones * 0x20) | (quote - ones) | (backslash - ones)) & highBits;
        if (special)
            break;
        p += 8;
    }
    while (p != end) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\')
            break;
        ++p;
    }
    return p;
}

// Where the JSON text starts: after the UTF-8 byte-order mark that some editors write.
const char* textStart(QByteArrayView json) {
    return json.startsWith("\xEF\xBB\xBF") ? json.data() + 3 : json.data();
}

} // namespace

SnippetJSONReader::SnippetJSONReader(QByteArrayView json, std::vector<Entry>& entries)
    : m_begin(json.data()), m_end(json.data() + json.size()), m_position(textStart(json)),
      m_entries(entries) {}

std::optional<SnippetJSONDocument> SnippetJSONReader::parse(QByteArray json, QString* errorDescription) {
    // The size is checked first because entries keep offsets and lengths in 32 bits.
    if (json.size() > maximumSize) {
        if (errorDescription)
            *errorDescription = QStringLiteral("The data is too large to read.");
        return std::nullopt;
    }
    SnippetJSONDocument document;
    SnippetJSONReader reader(json, document.m_entries);
    bool ok = reader.readValue(1);
    if (ok) {
        reader.skipWhitespace();
        // The text holds one value: for 1 2 the cursor stops at the 2 and the error names column
        // 3.
        ok = reader.m_position == reader.m_end || reader.failAt(reader.m_position);
    }
    if (!ok) {
        if (errorDescription)
            *errorDescription = reader.errorSentence();
        return std::nullopt;
    }
    // Entries hold offsets, not pointers, so they stay right when the text moves into the
    // document.
    document.m_source = std::move(json);
    return document;
}

void SnippetJSONReader::skipWhitespace() {
    while (m_position != m_end &&
           (*m_position == ' ' || *m_position == '\n' || *m_position == '\r' || *m_position == '\t'))
        ++m_position;
}

bool SnippetJSONReader::failAt(const char* position) {
    m_error = position;
    return false;
}

QString SnippetJSONReader::errorSentence() const {
    qsizetype line = 1;
    qsizetype column = 1;
    for (const char* p = textStart(QByteArrayView(m_begin, m_end)); p != m_error; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte == '\n' || (byte == '\r' && (p + 1 == m_end || p[1] != '\n'))) {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80 && byte != '\r') {
            ++column; // one per character, not per UTF-8 byte
        }
    }
    return QStringLiteral("The data isn't valid JSON at line %1, column %2.").arg(line).arg(column);
}

// depth is the nesting level of the value about to be read, 1 for the outermost, whereas
// Entry::depth counts the levels inside a value.
bool SnippetJSONReader::readValue(int depth) {
    skipWhitespace();
    if (m_position == m_end)
        return failAt(m_position);
    // The entry is reserved before the contents are read, which puts a container ahead of its
    // children. It is kept as an index because growth of m_entries may move the entries and leave
    // a reference dangling.
    const qsizetype index = static_cast<qsizetype>(m_entries.size());
    m_entries.emplace_back();
    const quint32 offset = static_cast<quint32>(m_position - m_begin);
    Kind kind = Kind::Null;
    bool flag = false;
    switch (*m_position) {
    case '[':
    case '{':
        // From level 65 on, a container is still checked in full, but it gets a single Unreadable
        // entry and nothing inside it is recorded. This also bounds the recursion.
        if (depth > maximumBuiltDepth) {
            kind = Kind::Unreadable;
            if (!skipContainer())
                return false;
        } else {
            kind = *m_position == '[' ? Kind::Array : Kind::Object;
            if (!(kind == Kind::Array ? readArray(index, depth) : readObject(index, depth)))
                return false;
            // addToContainer set the flag in the entry itself; it is fetched here because the
            // shared ending below writes the local flag over it.
            flag = m_entries[index].flag;
        }
        break;
    case '"': {
        if (!readString(&flag))
            return false;
        // Strings are finished here because their range leaves out the quotes. For "abc" starting
        // at byte 5 the cursor ends at 10, giving offset 6 and length 10 - 5 - 2 = 3.
        Entry& string = m_entries[index];
        string.kind = Kind::String;
        string.flag = flag;
        string.offset = offset + 1;
        string.length = static_cast<quint32>(m_position - m_begin) - offset - 2;
        string.next = static_cast<quint32>(index + 1);
        return true;
    }
    case 't':
        kind = Kind::Bool;
        flag = true;
        if (!readWord("true"))
            return false;
        break;
    case 'f':
        kind = Kind::Bool;
        if (!readWord("false"))
            return false;
        break;
    case 'n':
        if (!readWord("null"))
            return false;
        break;
    default: {
        if (!readNumber())
            return false;
        const std::string_view literal(m_begin + offset, m_position - m_begin - offset);
        // The double is tried just for literals that Decimal can't hold. A literal that fits
        // neither still counts as read, so the rest of the document goes on.
        if (Decimal::canHold(literal))
            kind = Kind::Number;
        else if (SnippetJSONNode::finiteDouble(literal))
            kind = Kind::FloatingPoint;
        else
            kind = Kind::Unreadable;
    }
    }
    Entry& entry = m_entries[index];
    entry.kind = kind;
    entry.flag = flag;
    entry.offset = offset;
    entry.length = static_cast<quint32>(m_position - m_begin) - offset;
    // Everything inside the value has been added by now, so the size is the index just past it.
    // For [1,[2]] the four entries get next values 4, 2, 4 and 4.
    entry.next = static_cast<quint32>(m_entries.size());
    return true;
}

// The child must be complete, since its depth and flag are passed up here. In [1,[2]] the outer
// array starts at depth 1, stays there after the number and becomes 2 after the inner array, whose
// depth is 1.
void SnippetJSONReader::addToContainer(qsizetype container, qsizetype child) {
    const Entry& element = m_entries[child];
    Entry& parent = m_entries[container];
    parent.depth = std::max<quint16>(parent.depth, element.depth + 1);
    // flag has other meanings on strings and booleans; without the kind test, a plain true would
    // mark its array as holding an Unreadable node.
    if (element.kind == Kind::Unreadable ||
        ((element.kind == Kind::Array || element.kind == Kind::Object) && element.flag))
        parent.flag = true;
}

bool SnippetJSONReader::readArray(qsizetype index, int depth) {
    m_entries[index].depth = 1;
    ++m_position;
    skipWhitespace();
    if (m_position != m_end && *m_position == ']') {
        ++m_position;
        return true;
    }
    while (true) {
        const qsizetype child = static_cast<qsizetype>(m_entries.size());
        if (!readValue(depth + 1))
            return false;
        addToContainer(index, child);
        skipWhitespace();
        if (m_position == m_end)
            return failAt(m_position);
        const char next = *m_position++;
        if (next == ']')
            return true;
        if (next != ',')
            return failAt(m_position - 1);
    }
}

bool SnippetJSONReader::readObject(qsizetype index, int depth) {
    m_entries[index].depth = 1;
    ++m_position;
    skipWhitespace();
    if (m_position != m_end && *m_position == '}') {
        ++m_position;
        return true;
    }
    while (true) {
        skipWhitespace();
        if (m_position == m_end || *m_position != '"')
            return failAt(m_position);
        // readValue accepts any value, so the quote test above is what keeps names to strings. The
        // name gets an entry of its own: {"a":1} gives the object, the name and the number, in
        // that order.
        if (!readValue(depth + 1)) // the name
            return false;
        skipWhitespace();
        if (m_position == m_end || *m_position != ':')
            return failAt(m_position);
        ++m_position;
        const qsizetype child = static_cast<qsizetype>(m_entries.size());
        if (!readValue(depth + 1))
            return false;
        addToContainer(index, child);
        skipWhitespace();
        if (m_position == m_end)
            return failAt(m_position);
        const char next = *m_position++;
        if (next == '}')
            return true;
        if (next != ',')
            return failAt(m_position - 1);
    }
}

// Leaves the cursor just past the closing quote. hasEscapes may be null, and it is set but never
// cleared, so the caller starts it as false.
bool SnippetJSONReader::readString(bool* hasEscapes) {
    ++m_position;
    while (true) {
        m_position = skipPlainAscii(m_position, m_end);
        if (m_position == m_end)
            return failAt(m_position);
        const unsigned char byte = static_cast<unsigned char>(*m_position);
        if (byte == '"')
            break;
        if (byte < 0x20)
            return failAt(m_position);
        if (byte == '\\') {
            if (hasEscapes)
                *hasEscapes = true;
            if (!skipEscape())
                return false;
        } else if (!skipUtf8Sequence()) {
            return false;
        }
    }
    ++m_position;
    return true;
}

bool SnippetJSONReader::skipEscape() {
    const char* const escape = m_position;
    if (m_end - escape < 2)
        return failAt(escape);
    switch (escape[1]) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        m_position += 2;
        return true;
    case 'u':
        break;
    default:
        return failAt(escape);
    }
    const int unit = readHex4(escape + 2, m_end);
    if (unit < 0)
        return failAt(escape);
    m_position = escape + 6;
    if (QChar::isLowSurrogate(static_cast<char32_t>(unit)))
        return failAt(escape); // a low surrogate with no high one before it
    if (!QChar::isHighSurrogate(static_cast<char32_t>(unit)))
        return true;
    if (m_end - m_position < 6 || m_position[0] != '\\' || m_position[1] != 'u')
        return failAt(escape);
    const int low = readHex4(m_position + 2, m_end);
    if (low < 0 || !QChar::isLowSurrogate(static_cast<char32_t>(low)))
        return failAt(escape);
    m_position += 6;
    return true;
}

// The lead byte sets the length and, for E0, ED, F0 and F4, a narrower range for the second byte;
// later bytes need just the 10xxxxxx form. E2 82 AC passes as three bytes.
bool SnippetJSONReader::skipUtf8Sequence() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_position);
    const qsizetype available = m_end - m_position;
    const unsigned char lead = bytes[0];
    int length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            secondMin = 0xA0; // no overlong forms
        else if (lead == 0xED)
            secondMax = 0x9F; // no encoded surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            secondMin = 0x90;
        else if (lead == 0xF4)
            secondMax = 0x8F; // nothing above U+10FFFF
    } else {
        return failAt(m_position);
    }
    if (available < length || bytes[1] < secondMin || bytes[1] > secondMax)
        return failAt(m_position);
    for (int i = 2; i < length; ++i)
        if ((bytes[i] & 0xC0) != 0x80)
            return failAt(m_position);
    m_position += length;
    return true;
}

bool SnippetJSONReader::readNumber() {
    const char*& p = m_position;
    if (p != m_end && *p == '-')
        ++p;
    if (p == m_end || !isDigit(*p))
        return failAt(p);
    // A leading zero stands alone. For [01] this method accepts the 0, and readArray then fails at
    // the 1 because it wants a comma or a bracket.
    if (*p == '0')
        ++p;
    else
        while (p != m_end && isDigit(*p))
            ++p;
    if (p != m_end && *p == '.') {
        ++p;
        if (p == m_end || !isDigit(*p))
            return failAt(p);
        while (p != m_end && isDigit(*p))
            ++p;
    }
    if (p != m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p == m_end || !isDigit(*p))
            return failAt(p);
        while (p != m_end && isDigit(*p))
            ++p;
    }
    return true;
}

bool SnippetJSONReader::readWord(std::string_view word) {
    for (const char expected : word) {
        if (m_position == m_end || *m_position != expected)
            return failAt(m_position);
        ++m_position;
    }
    return true;
}

bool SnippetJSONReader::skipContainer() {
    // The open containers, innermost last: '[' or '{'. Kept on the heap, not the call stack.
    std::string open;
    enum class Expect { ValueOrClose, Value, NameOrClose, Name, CommaOrClose };
    // The caller stands on the opening bracket, so the first round pushes it, and open isn't empty
    // again until that container closes, which returns. That is why open.back() and pop_back()
    // have something to work on.
    Expect expect = Expect::Value;
    while (true) {
        skipWhitespace();
        if (m_position == m_end)
            return failAt(m_position);
        const char c = *m_position;
        switch (expect) {
        case Expect::ValueOrClose:
        case Expect::Value:
            // A close is allowed right after the opening bracket but not after a comma: there the
            // state is Value, and a ] goes on to readNumber, which fails.
            if (expect == Expect::ValueOrClose && c == ']') {
                open.pop_back();
                ++m_position;
                if (open.empty())
                    return true;
                expect = Expect::CommaOrClose;
            } else if (c == '[' || c == '{') {
                open.push_back(c);
                ++m_position;
                expect = c == '[' ? Expect::ValueOrClose : Expect::NameOrClose;
            } else {
                bool ok = false;
                if (c == '"')
                    ok = readString(nullptr);
                else if (c == 't')
                    ok = readWord("true");
                else if (c == 'f')
                    ok = readWord("false");
                else if (c == 'n')
                    ok = readWord("null");
                else
                    ok = readNumber();
                if (!ok)
                    return false;
                expect = Expect::CommaOrClose;
            }
            break;
        case Expect::NameOrClose:
        case Expect::Name:
            if (expect == Expect::NameOrClose && c == '}') {
                open.pop_back();
                ++m_position;
                if (open.empty())
                    return true;
                expect = Expect::CommaOrClose;
                break;
            }
            // When readString fails it has already recorded the exact spot, so that case returns a
            // plain false to keep it.
            if (c != '"' || !readString(nullptr))
                return c != '"' ? failAt(m_position) : false;
            skipWhitespace();
            if (m_position == m_end || *m_position != ':')
                return failAt(m_position);
            ++m_position;
            expect = Expect::Value;
            break;
        case Expect::CommaOrClose:
            if (c == ',') {
                ++m_position;
                expect = open.back() == '[' ? Expect::Value : Expect::Name;
            } else if (c == (open.back() == '[' ? ']' : '}')) {
                open.pop_back();
                ++m_position;
                if (open.empty())
                    return true;
            } else {
                return failAt(m_position);
            }
            break;
        }
    }
}
