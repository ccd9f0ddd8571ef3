#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Which edition of the program wrote an export file.
enum class SnippetWriter { Mac, Windows };

// Exactly "mac" or "windows", case sensitive; anything else is not a writer.
inline std::optional<SnippetWriter> snippetWriterFromRawText(QStringView rawText) {
    if (rawText == u"mac")
        return SnippetWriter::Mac;
    if (rawText == u"windows")
        return SnippetWriter::Windows;
    return std::nullopt;
}

inline QString rawText(SnippetWriter writer) {
    return writer == SnippetWriter::Mac ? QStringLiteral("mac") : QStringLiteral("windows");
}
