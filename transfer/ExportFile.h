#pragma once

#include "library/Snippet.h"
#include "library/SnippetJSONNode.h"
#include "library/SnippetWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The export file: the whole library with a format tag, a version and the moment of the export.
struct ExportFile {
    static constexpr qint64 currentVersion = 2;
    static const QString formatTag;

    QString format = formatTag;
    qint64 version = currentVersion;
    // Seconds since 2001-01-01 UTC.
    double exported = 0;
    QList<Snippet> snippets;
    // Read from files of other editions; never written.
    std::optional<SnippetWriter> writer;

    // Pretty-printed UTF-8 JSON with every object's members sorted; "writer" is left out.
    QByteArray encode() const;
    // Fails with one sentence when a member is missing or has the wrong form.
    static std::optional<ExportFile> decode(const SnippetJSONNode& root, QString* errorDescription);

    // ISO 8601 internet date-time in UTC, whole seconds, suffix Z.
    static QString exportDateText(double date);
    // Internet date-time with or without fractional seconds; none otherwise.
    static std::optional<double> parseExportDate(const QString& text);
};
