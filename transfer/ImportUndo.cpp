#include "transfer/ImportUndo.h"

#include "library/DraftStore.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/VersionStore.h"
#include "platform/UndoManager.h"

#include <QStringList>

const QString ImportUndo::actionName = QStringLiteral("Import");

namespace {

// Whether `longer` begins with the snippets of `shorter`, id for id, and repeats no id of it: so it is
// `shorter` with some snippets replaced in place and others appended, as an import leaves a library.
bool extendsInPlace(const QList<Snippet>& shorter, const QList<Snippet>& longer) {
    if (shorter.size() > longer.size())
        return false;
    QSet<QUuid> ids;
    ids.reserve(longer.size());
    for (qsizetype index = 0; index < longer.size(); ++index) {
        const QUuid& id = longer.at(index).id;
        if ((index < shorter.size() && shorter.at(index).id != id) || ids.contains(id))
            return false;
        ids.insert(id);
    }
    return true;
}

// The snippets of `current` whose id is not in `target`, in library order.
QList<Snippet> snippetsMissingFrom(const QList<Snippet>& current, const QList<Snippet>& target) {
    if (extendsInPlace(target, current))
        return current.mid(target.size());
    const QSet<QUuid> kept = Snippet::idsOf(target);
    QList<Snippet> missing;
    for (const Snippet& snippet : current) {
        if (!kept.contains(snippet.id))
            missing.append(snippet);
    }
    return missing;
}

} // namespace

QList<QPair<QUuid, DraftSnapshot>> ImportUndo::draftSnapshots(const QSet<QUuid>& ids) const {
    const DraftStore::File& data = m_drafts.data();
    // Few snippets have a draft or an imported number, so the others need no lookup by formatted id.
    QSet<QUuid> withEntries = m_drafts.idsWithDraftEntries();
    if (data.importedVersions) {
        for (auto number = data.importedVersions->cbegin(); number != data.importedVersions->cend(); ++number)
            withEntries.insert(QUuid(number.key()));
    }
    QList<QPair<QUuid, DraftSnapshot>> snapshots;
    snapshots.reserve(ids.size());
    for (const QUuid& id : ids) {
        DraftSnapshot snapshot;
        if (!withEntries.contains(id)) {
            snapshots.append({id, snapshot});
            continue;
        }
        const QString key = DraftStore::uuidText(id);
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
ImportUndo::historiesOf(const QSet<QUuid>& ids, const QMap<QString, VersionStore::History>& from) {
    QStringList keys;
    keys.reserve(ids.size());
    for (const QUuid& id : ids)
        keys.append(VersionStore::historyKey(id));
    keys.sort();
    // Many ids are found in one walk beside the map, a few by a search each.
    const bool walking = keys.size() * 16 > from.size();
    QMap<QString, VersionStore::History> histories;
    auto history = from.cbegin();
    for (const QString& key : std::as_const(keys)) {
        if (walking) {
            while (history != from.cend() && history.key() < key)
                ++history;
        } else {
            history = from.lowerBound(key);
        }
        if (history != from.cend() && history.key() == key)
            histories.insert(histories.cend(), key, *history);
    }
    return histories;
}

std::optional<ImportUndoStep> ImportUndo::stepAfterImport(const Capture& before,
                                                          UndoManager* undoManager) const {
    const QSet<QUuid>& changed = before.touchedIDs;
    if (changed.isEmpty())
        return std::nullopt;
    ImportUndoStep step;
    step.generation = m_versions.clearGeneration();
    step.expectedLibrary = m_store.snippets();
    step.expectedHistories = historiesOf(changed, m_versions.data().snippets);
    step.changedIDs = changed;
    step.undoManager = undoManager;
    step.draftsToRestore = before.drafts;
    step.libraryToRestore = before.library;
    step.historiesToRestore = before.histories;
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
    // The expected histories are those of the changed ids only.
    return !step.expectedHistories ||
           historiesOf(step.changedIDs, m_versions.data().snippets) == *step.expectedHistories;
}

void ImportUndo::undoImport(const ImportUndoStep& step) const {
    if (!stepStillApplies(step)) {
        const bool redoing = step.undoManager && step.undoManager->isRedoing();
        m_statusCenter.setLastError(QStringLiteral("Couldn't %1 Import: the library or History has changed.")
                                        .arg(redoing ? QStringLiteral("Redo") : QStringLiteral("Undo")));
        return;
    }
    const QList<Snippet> current = m_store.snippets();
    const QList<Snippet> disappearing = snippetsMissingFrom(current, step.libraryToRestore);
    QSet<QUuid> snapshotIDs = Snippet::idsOf(disappearing);
    for (auto entry = step.draftsToRestore.cbegin(); entry != step.draftsToRestore.cend(); ++entry)
        snapshotIDs.insert(entry.key());
    QHash<QUuid, DraftSnapshot> currentDrafts;
    currentDrafts.reserve(snapshotIDs.size());
    for (const auto& [id, snapshot] : draftSnapshots(snapshotIDs))
        currentDrafts.insert(id, snapshot);

    // Whatever shows drafts rescans the library when told, so it is told once, not once a row.
    m_store.raisingDraftRevisionOnce([&] {
        if (!m_store.purgeHistoryAndDrafts(disappearing))
            return;

        if (step.undoManager) {
            ImportUndoStep inverse;
            inverse.generation = m_versions.clearGeneration();
            inverse.expectedLibrary = step.libraryToRestore;
            inverse.expectedHistories = step.historiesToRestore;
            // The library is the expected one, so the two differ exactly where this step's do.
            inverse.changedIDs = step.changedIDs;
            inverse.undoManager = step.undoManager;
            inverse.draftsToRestore = currentDrafts;
            inverse.libraryToRestore = current;
            inverse.historiesToRestore = step.expectedHistories;
            registerStep(std::move(inverse));
        }

        m_store.setSnippets(step.libraryToRestore);
        if (step.historiesToRestore)
            m_versions.replaceHistories(step.changedIDs, *step.historiesToRestore);
        // Without a draft entry there is no draft or number to bring in line. Each step of these loops
        // changes only its own id's entry.
        const QSet<QUuid> drafted = m_drafts.idsWithDraftEntries();
        for (const QUuid& id : step.changedIDs) {
            if (drafted.contains(id)) {
                m_store.setDraft(m_drafts.draft(id), id, false);
                m_drafts.setImportedVersion(std::nullopt, id);
            }
            m_store.setPublicationNote(id, std::nullopt);
        }
        if (!step.changedIDs.isEmpty())
            m_store.raiseDraftRevision();
        // Putting back no draft where there is none changes nothing.
        const QSet<QUuid> stillDrafted = m_drafts.idsWithDraftEntries();
        for (auto entry = step.draftsToRestore.cbegin(); entry != step.draftsToRestore.cend(); ++entry) {
            if (!entry->text && !stillDrafted.contains(entry.key()))
                continue;
            m_store.setDraft(entry->text, entry.key(), false);
            m_drafts.setImportedVersion(entry->importedVersion, entry.key());
        }
    });
}
