#pragma once

#include "library/Snippet.h"
#include "library/SnippetJSONNode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// Reads and writes snippets in their JSON form, shared by the library and export files.
class SnippetJSON {
public:
    // Unknown members beyond these limits are dropped and counted, never kept.
    static constexpr int maximumExtraFieldDepth = 32;
    static constexpr qsizetype maximumExtraFieldBytes = 65'536;

    // The whole text must be a JSON array of snippet objects; any failure fails it all and
    // sets errorDescription to one sentence.
    static std::optional<QList<Snippet>> decodeArray(QByteArrayView json, QString* errorDescription);
    // The same for an array already read, such as the snippets of an export file.
    static std::optional<QList<Snippet>> decodeArray(const SnippetJSONNode& array, QString* errorDescription);

    // Compact JSON. sortedKeys orders every object's members by name; otherwise a snippet lists
    // its known members first, in their fixed order, then its extra members sorted.
    static QByteArray encodeArray(const QList<Snippet>& snippets, bool sortedKeys);
    static QByteArray encodeSnippet(const Snippet& snippet, bool sortedKeys);

private:
    static std::optional<Snippet> decodeSnippet(const SnippetJSONNode& node, qsizetype number,
                                                QString* errorDescription, QByteArray& scratch);
    static void appendSnippet(QByteArray& out, const Snippet& snippet, bool sortedKeys);
};
