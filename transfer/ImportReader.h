#pragma once

#include "transfer/ImportFailure.h"
#include "transfer/ImportPreview.h"

#include <QByteArray>
#include <QString>
#include <variant>

class SnippetStore;

// Reads a chosen import file, checks it in a fixed order and classifies it against the library. Nothing in
// the library changes.
class ImportReader {
public:
    // 5 MB; a file of exactly this size is accepted.
    static constexpr qint64 maximumImportBytes = 5 * 1'048'576;
    static constexpr int shownFormatLength = 40;

    explicit ImportReader(SnippetStore& store) : m_store(store) {}

    std::variant<ImportPreview, ImportFailure> previewImport(const QString& fileURL) const;

    // At most maximumImportBytes + 1 bytes, never waiting on a pipe or a device.
    static std::variant<QByteArray, ImportFailure> readImportFile(const QString& fileURL);
    // The checks after reading, against the given library.
    static std::variant<ImportPreview, ImportFailure> previewImportData(QByteArray data,
                                                                        const QList<Snippet>& library);
    // Without Unicode control and format characters (general categories Cc and Cf).
    static QString removingControlCharacters(const QString& text);

private:
    SnippetStore& m_store;
};
