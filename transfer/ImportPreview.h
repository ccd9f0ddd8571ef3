#pragma once

#include "library/Snippet.h"
#include "library/SnippetWriter.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// What an import file would do to the library, row by row; applying an import returns the same shape with
// only the counts.
struct ImportPreview {
    struct Row {
        // Position of the snippet in the incoming list, from 0.
        qint64 id = 0;
        // As it would be imported: merged with the library's snippet, invalid shortcut removed, label
        // trimmed.
        Snippet snippet;
        // Display label of the snippet that already holds this row's shortcut.
        std::optional<QString> conflict;
        // What happens to the Windows edition's shortcut.
        std::optional<QString> windowsNote;
        bool duplicate = false;
        bool shortcutWasCleared = false;
        bool changed = false;

        QString status() const;
        // The status, then the Windows note.
        QString statusLine() const;
    };

    // The row's snippet exactly as read from the file.
    const Snippet& source(const Row& row) const { return sources.at(row.id); }

    qint64 added = 0;
    qint64 skipped = 0;
    qint64 unbound = 0;
    QList<Row> rows;
    // Every incoming snippet exactly as read, in file order: row n came from sources[n].
    QList<Snippet> sources;
    // Seconds since 2001-01-01 UTC; none for a bare list of snippets.
    std::optional<double> exported;
    bool saveFailed = false;
    qint64 changed = 0;
    SnippetWriter writer = SnippetWriter::Mac;
    qint64 droppedExtraFields = 0;
};
