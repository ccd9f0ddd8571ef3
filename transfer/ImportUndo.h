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

    // The state before an import that its first undo step restores.
    struct Capture {
        QList<Snippet> library;
        QMap<QString, VersionStore::History> histories;
        QHash<QUuid, DraftSnapshot> drafts;
    };

    ImportUndo(SnippetStore& store, VersionStore& versions, DraftStore& drafts, StatusCenter& statusCenter)
        : m_store(store), m_versions(versions), m_drafts(drafts), m_statusCenter(statusCenter) {}

    QList<QPair<QUuid, DraftSnapshot>> draftSnapshots(const QSet<QUuid>& ids) const;
    // Whether the snippet with the id is in only one of the maps, or in both and unequal.
    static bool snippetDiffers(const QUuid& id, const QHash<QUuid, Snippet>& before,
                               const QHash<QUuid, Snippet>& after);

    // Taken just before applying; `ids` are the snippets the import may touch, whose drafts it may change.
    Capture capture(const QSet<QUuid>& ids) const;
    // The undo step of an import just applied; none when the import changed nothing.
    std::optional<ImportUndoStep> stepAfterImport(const Capture& before, UndoManager* undoManager) const;
    // Registers the step on its undo manager with the library store as target, named "Import".
    void registerStep(ImportUndoStep step) const;

    // The step handler.
    void undoImport(const ImportUndoStep& step) const;

private:
    bool stepStillApplies(const ImportUndoStep& step) const;
    QMap<QString, VersionStore::History> historiesOf(const QSet<QUuid>& ids,
                                                     const QMap<QString, VersionStore::History>& from) const;

    SnippetStore& m_store;
    VersionStore& m_versions;
    DraftStore& m_drafts;
    StatusCenter& m_statusCenter;
};
