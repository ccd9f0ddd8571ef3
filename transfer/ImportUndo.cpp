#include "transfer/ImportUndo.h"

#include "library/DraftStore.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/VersionStore.h"
#include "platform/UndoManager.h"

const QString ImportUndo::actionName = QStringLiteral("Import");

namespace {

QHash<QUuid, Snippet> byID(const QList<Snippet>& snippets) {
    QHash<QUuid, Snippet> map;
    map.reserve(snippets.size());
    for (const Snippet& snippet : snippets)
        map.insert(snippet.id, snippet);
    return map;
}

QSet<QUuid> differingIDs(const QHash<QUuid, Snippet>& before, const QHash<QUuid, Snippet>& after) {
    QSet<QUuid> ids;
    for (auto entry = before.cbegin(); entry != before.cend(); ++entry) {
        if (ImportUndo::snippetDiffers(entry.key(), before, after))
            ids.insert(entry.key());
    }
    for (auto entry = after.cbegin(); entry != after.cend(); ++entry) {
        if (!before.contains(entry.key()))
            ids.insert(entry.key());
    }
    return ids;
}

} // namespace

QList<QPair<QUuid, DraftSnapshot>> ImportUndo::draftSnapshots(const QSet<QUuid>& ids) const {
    const DraftStore::File& data = m_drafts.data();
    QList<QPair<QUuid, DraftSnapshot>> snapshots;
    snapshots.reserve(ids.size());
    for (const QUuid& id : ids) {
        const QString key = DraftStore::uuidText(id);
        DraftSnapshot snapshot;
        if (!data.pendingPurge.contains(id) && data.snippets.contains(key))
            snapshot.text = data.snippets.value(key);
        if (data.importedVersions && data.importedVersions->contains(key))
            snapshot.importedVersion = data.importedVersions->value(key);
        snapshots.append({id, snapshot});
    }
    return snapshots;
}

bool ImportUndo::snippetDiffers(const QUuid& id, const QHash<QUuid, Snippet>& before,
                                const QHash<QUuid, Snippet>& after) {
    const auto first = before.constFind(id);
    const auto second = after.constFind(id);
    const bool inBefore = first != before.cend();
    if (inBefore != (second != after.cend()))
        return true;
    return inBefore && !(*first == *second);
}

QMap<QString, VersionStore::History>
ImportUndo::historiesOf(const QSet<QUuid>& ids, const QMap<QString, VersionStore::History>& from) const {
    QMap<QString, VersionStore::History> histories;
    for (const QUuid& id : ids) {
        const QString key = VersionStore::historyKey(id);
        const auto history = from.constFind(key);
        if (history != from.cend())
            histories.insert(key, *history);
    }
    return histories;
}

ImportUndo::Capture ImportUndo::capture(const QSet<QUuid>& ids) const {
    Capture before{m_store.snippets(), m_versions.data().snippets, {}};
    for (const auto& [id, snapshot] : draftSnapshots(ids))
        before.drafts.insert(id, snapshot);
    return before;
}

std::optional<ImportUndoStep> ImportUndo::stepAfterImport(const Capture& before,
                                                          UndoManager* undoManager) const {
    const QHash<QUuid, Snippet> previous = byID(before.library);
    const QSet<QUuid> changed = differingIDs(previous, byID(m_store.snippets()));
    if (changed.isEmpty())
        return std::nullopt;
    ImportUndoStep step;
    step.generation = m_versions.clearGeneration();
    step.expectedLibrary = m_store.snippets();
    step.expectedHistories = historiesOf(changed, m_versions.data().snippets);
    step.changedIDs = changed;
    step.undoManager = undoManager;
    step.targetByID = previous;
    step.draftsToRestore = before.drafts;
    step.libraryToRestore = before.library;
    step.historiesToRestore = historiesOf(changed, before.histories);
    return step;
}

void ImportUndo::registerStep(ImportUndoStep step) const {
    UndoManager* const manager = step.undoManager.data();
    if (!manager)
        return;
    manager->registerUndo(&m_store, [undo = *this, step = std::move(step)] { undo.undoImport(step); });
    setLocalizedActionName(*manager, actionName);
}

bool ImportUndo::stepStillApplies(const ImportUndoStep& step) const {
    if (m_versions.clearGeneration() != step.generation || m_store.snippets() != step.expectedLibrary)
        return false;
    if (!step.expectedHistories)
        return true;
    const QMap<QString, VersionStore::History>& histories = m_versions.data().snippets;
    for (const QUuid& id : step.changedIDs) {
        const QString key = VersionStore::historyKey(id);
        const auto current = histories.constFind(key);
        const auto expected = step.expectedHistories->constFind(key);
        const bool hasCurrent = current != histories.cend();
        if (hasCurrent != (expected != step.expectedHistories->cend()) ||
            (hasCurrent && !(*current == *expected)))
            return false;
    }
    return true;
}

void ImportUndo::undoImport(const ImportUndoStep& step) const {
    if (!stepStillApplies(step)) {
        const bool redoing = step.undoManager && step.undoManager->isRedoing();
        m_statusCenter.setLastError(QStringLiteral("Couldn't %1 Import: the library or History has changed.")
                                        .arg(redoing ? QStringLiteral("Redo") : QStringLiteral("Undo")));
        return;
    }
    const QList<Snippet> current = m_store.snippets();
    QList<Snippet> disappearing;
    QSet<QUuid> snapshotIDs;
    for (const Snippet& snippet : current) {
        if (!step.targetByID.contains(snippet.id)) {
            disappearing.append(snippet);
            snapshotIDs.insert(snippet.id);
        }
    }
    for (auto entry = step.draftsToRestore.cbegin(); entry != step.draftsToRestore.cend(); ++entry)
        snapshotIDs.insert(entry.key());
    QHash<QUuid, DraftSnapshot> currentDrafts;
    for (const auto& [id, snapshot] : draftSnapshots(snapshotIDs))
        currentDrafts.insert(id, snapshot);

    if (!m_store.purgeHistoryAndDrafts(disappearing))
        return;

    if (step.undoManager) {
        const QHash<QUuid, Snippet> currentByID = byID(current);
        ImportUndoStep inverse;
        inverse.generation = m_versions.clearGeneration();
        inverse.expectedLibrary = step.libraryToRestore;
        inverse.expectedHistories = step.historiesToRestore;
        inverse.changedIDs = differingIDs(currentByID, byID(step.libraryToRestore));
        inverse.undoManager = step.undoManager;
        inverse.targetByID = currentByID;
        inverse.draftsToRestore = currentDrafts;
        inverse.libraryToRestore = current;
        inverse.historiesToRestore = step.expectedHistories;
        registerStep(std::move(inverse));
    }

    m_store.setSnippets(step.libraryToRestore);
    if (step.historiesToRestore)
        m_versions.replaceHistories(step.changedIDs, *step.historiesToRestore);
    for (const QUuid& id : step.changedIDs) {
        // Without a draft entry there is no draft or number to bring in line.
        if (m_drafts.data().snippets.contains(DraftStore::uuidText(id))) {
            m_store.setDraft(m_drafts.draft(id), id, false);
            m_drafts.setImportedVersion(std::nullopt, id);
        }
        m_store.setPublicationNote(id, std::nullopt);
        m_store.raiseDraftRevision();
    }
    for (auto entry = step.draftsToRestore.cbegin(); entry != step.draftsToRestore.cend(); ++entry) {
        // Putting back no draft where there is none changes nothing.
        if (!entry->text && !m_drafts.data().snippets.contains(DraftStore::uuidText(entry.key())))
            continue;
        m_store.setDraft(entry->text, entry.key(), false);
        m_drafts.setImportedVersion(entry->importedVersion, entry.key());
    }
}
