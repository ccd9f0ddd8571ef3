#pragma once

#include "library/SnippetJSONDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

// A strict JSON reader for snippet data. Unlike general-purpose parsers it does not give up on a
// whole document because one number is too large: that number becomes an Unreadable node.
// Containers nested deeper than maximumBuiltDepth are checked without recursion and not kept.
class SnippetJSONReader {
public:
    static constexpr int maximumBuiltDepth = 64;

    // Texts of 4 GiB and more are refused.
    static constexpr qsizetype maximumSize = 0xFFFF'FFFF;

    // On failure, errorDescription (when given) says where the text stops being valid JSON.
    // The document shares the text, so parsing copies nothing.
    static std::optional<SnippetJSONDocument> parse(QByteArray json, QString* errorDescription);

private:
    using Entry = SnippetJSONNode::Entry;
    using Kind = SnippetJSONNode::Kind;

    SnippetJSONReader(QByteArrayView json, std::vector<Entry>& entries);

    bool readValue(int depth);
    bool readArray(qsizetype index, int depth);
    bool readObject(qsizetype index, int depth);
    void addToContainer(qsizetype container, qsizetype child);
    bool readString(bool* hasEscapes);
    bool skipEscape();
    bool skipUtf8Sequence();
    bool readNumber();
    bool readWord(std::string_view word);
    bool skipContainer();
    void skipWhitespace();
    bool failAt(const char* position);
    QString errorSentence() const;

    const char* const m_begin;
    const char* const m_end;
    const char* m_position;
    const char* m_error = nullptr;
    std::vector<Entry>& m_entries;
};
