#pragma once

#include "transfer/ImportIdTable.h"
#include "transfer/ImportPreview.h"
#include "transfer/PositionChains.h"

#include <QList>
#include <optional>
#include <vector>

// Classifies every incoming snippet against the library: new, a change, or a duplicate that brings nothing,
// with its shortcut conflicts and Windows notes. Reads only its arguments; a builder kept between calls, as
// the import sheet does while rows are ticked, keeps the library's match keys until the library changes.
class ImportPreviewBuilder {
public:
    // `reusedRows`, the rows of an earlier preview that is no longer needed, lend their memory to the new
    // rows: a classification after each toggle then writes over the last one instead of filling new pages.
    ImportPreview classify(const QList<Snippet>& incoming, const QList<Snippet>& library,
                           std::optional<double> exported, bool fromWindows,
                           QList<ImportPreview::Row> reusedRows);

    // A classification by a builder of its own.
    static ImportPreview buildImportPreview(const QList<Snippet>& incoming, const QList<Snippet>& library,
                                            std::optional<double> exported, bool fromWindows);

    // Whether `candidate` brings nothing new compared with `existing`, for a snippet whose id the library
    // does not know: ids and other extra members are not compared.
    static bool isEquivalentForImport(const Snippet& existing, const Snippet& candidate);

private:
    // The equivalence hash of every library snippet, worked out again only for another library.
    const std::vector<size_t>& libraryHashes(const QList<Snippet>& library);

    // Kept so that the library's buffer, which tells whether the library is still the same, stays alive.
    QList<Snippet> m_library;
    std::vector<size_t> m_libraryHashes;
    // Scratch for one classification; the working lists point into the rows of the last preview made.
    ImportIdTable m_ids;
    PositionChains m_equivalents;
    std::vector<const Snippet*> m_working;
    std::vector<size_t> m_workingHashes;
    std::vector<qsizetype> m_libraryPositions;
    std::vector<bool> m_idSeen;
    std::vector<size_t> m_newRowHashes;
    std::vector<bool> m_pending;
    std::vector<qsizetype> m_checkedRows;
    std::vector<const Snippet*> m_conflicts;
};
