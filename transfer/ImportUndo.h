#pragma once

#include "transfer/ImportUndoStep.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QUuid>
#include <optional>

class DraftStore;
class SnippetStore;
class StatusCenter;
class UndoManager;
class VersionStore;

// The "Import" step on an undo manager: it puts back the library, the histories of the changed snippets and
// their drafts, registering the opposite step, but only while everything is as the step expects.
class ImportUndo {
public:
    static const QString actionName;

    // What an import's first undo step puts back, taken while applying it.
    struct Capture {
        QList<Snippet> library;
        // The snippets the import added or changed: the only ones that differ from `library`.
        QSet<QUuid> touchedIDs;
        // The histories of those snippets, keyed by the id's UUID text.
        QMap<QString, VersionStore::History> histories;
        // The drafts of those snippets that the import removed.
        QHash<QUuid, DraftSnapshot> drafts;
    };

    ImportUndo(SnippetStore& store, VersionStore& versions, DraftStore& drafts, StatusCenter& statusCenter)
        : m_store(store), m_versions(versions), m_drafts(drafts), m_statusCenter(statusCenter) {}

    QList<QPair<QUuid, DraftSnapshot>> draftSnapshots(const QSet<QUuid>& ids) const;
    // Whether the snippet with the id is in only one of the maps, or in both and unequal.
    static bool snippetDiffers(const QUuid& id, const QHash<QUuid, Snippet>& before,
                               const QHash<QUuid, Snippet>& after);

    // The entries of `from` for the ids.
    static QMap<QString, VersionStore::History> historiesOf(const QSet<QUuid>& ids,
                                                            const QMap<QString, VersionStore::History>& from);
    // The undo step of an import just applied; none when the import changed nothing.
    std::optional<ImportUndoStep> stepAfterImport(const Capture& before, UndoManager* undoManager) const;
    // Registers the step on its undo manager with the library store as target, named "Import".
    void registerStep(ImportUndoStep step) const;

    // The step handler.
    void undoImport(const ImportUndoStep& step) const;

private:
    bool stepStillApplies(const ImportUndoStep& step) const;

    SnippetStore& m_store;
    VersionStore& m_versions;
    DraftStore& m_drafts;
    StatusCenter& m_statusCenter;
};
