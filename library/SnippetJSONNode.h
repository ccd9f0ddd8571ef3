#pragma once

#include "library/SnippetJSONValue.h"

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <utility>
#include <vector>

// One value of a document that SnippetJSONReader read: a light view into its SnippetJSONDocument,
// valid while the document lives. A number that fits neither a Decimal nor a finite double, or a
// container nested too deep to keep, is Unreadable, so whatever holds it can be dropped alone.
class SnippetJSONNode {
public:
    enum class Kind : quint8 { String, Number, FloatingPoint, Bool, Array, Object, Null, Unreadable };

    Kind kind() const { return entry().kind; }
    QString string() const;
    bool boolean() const;
    // The value of a Number that is a whole number fitting in 64 bits.
    std::optional<qint64> integerValue() const;

    std::vector<SnippetJSONNode> elements() const;
    // In document order; of members with the same name only the last one counts.
    std::vector<std::pair<QString, SnippetJSONNode>> members() const;
    std::optional<SnippetJSONNode> member(QStringView name) const;

    // Nesting depth as SnippetJSONValue::depth() counts it.
    int depth() const { return entry().depth; }
    // True when the node is Unreadable or holds an Unreadable node.
    bool containsUnreadable() const;
    // The bytes the value takes in the document, whitespace and quotes included.
    qsizetype sourceLength() const { return entry().length + (kind() == Kind::String ? 2 : 0); }
    // nullopt when containsUnreadable().
    std::optional<SnippetJSONValue> toValue() const;

private:
    friend class SnippetJSONReader;
    friend class SnippetJSONDocument;

    // 16 bytes, so a document's entries cost about as much memory as its text.
    struct Entry {
        Kind kind = Kind::Null;
        // A string with escapes, a true Bool, a container holding an Unreadable node.
        bool flag = false;
        quint16 depth = 0;
        quint32 next = 0;   // index of the entry after this value and everything inside it
        quint32 offset = 0; // strings: after the opening quote; others: first byte
        quint32 length = 0; // strings: the body between the quotes
    };

    SnippetJSONNode(const Entry* entries, const char* source, qsizetype index)
        : m_entries(entries), m_source(source), m_index(index) {}
    const Entry& entry() const { return m_entries[m_index]; }
    SnippetJSONNode at(qsizetype index) const { return {m_entries, m_source, index}; }
    // Elements of an array or members of an object.
    size_t childCount() const;
    std::string_view text() const { return {m_source + entry().offset, static_cast<size_t>(entry().length)}; }
    static QString decodeString(std::string_view body, bool hasEscapes);
    // A finite double for a number (zero for one too small); nullopt for one too large.
    static std::optional<double> finiteDouble(std::string_view literal);

    const Entry* m_entries;
    const char* m_source;
    qsizetype m_index;
};
