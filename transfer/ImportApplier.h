#pragma once

#include "transfer/ImportError.h"
#include "transfer/ImportPreview.h"
#include "transfer/ImportUndo.h"

#include <QSet>
#include <QString>
#include <optional>
#include <variant>

class DraftStore;
class Scheduler;
class SnippetStore;
class StatusCenter;
class VersionStore;

// Writes the chosen rows of a preview into the library in one step, keeping the replaced and the imported
// texts in the history, and flushes everything to disk.
class ImportApplier {
public:
    static const QString historyNotWritableNote;

    ImportApplier(SnippetStore& store, VersionStore& versions, DraftStore& drafts, StatusCenter& statusCenter,
                  Scheduler& clock)
        : m_store(store), m_versions(versions), m_drafts(drafts), m_statusCenter(statusCenter),
          m_clock(clock) {}

    // `selection` holds row ids; none chooses every row. The result carries only counts. `before`, when
    // given, receives what the import's first undo step puts back.
    std::variant<ImportPreview, ImportError> applyImport(const ImportPreview& preview,
                                                         const std::optional<QSet<qint64>>& selection,
                                                         bool clearConflicts, const QString& fileName,
                                                         ImportUndo::Capture* before = nullptr) const;

private:
    SnippetStore& m_store;
    VersionStore& m_versions;
    DraftStore& m_drafts;
    StatusCenter& m_statusCenter;
    Scheduler& m_clock;
};
