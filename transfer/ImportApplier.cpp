/*
 * Applies an import preview to the library as one change. applyImport picks the wanted rows,
 * builds a new preview against the library as it is now, and works out the result on copies of the
 * snippet list and the histories. Only then does it write to the stores, inside one draft-revision
 * scope, and flush. If the caller passes a Capture, it is filled before those writes and its
 * drafts are trimmed after them, so both parts must stay on their side of the writes.
 */
#include "transfer/ImportApplier.h"

#include "library/CanonicalText.h"
#include "library/DraftStore.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/VersionStore.h"
#include "platform/Scheduler.h"
#include "transfer/ImportPreviewBuilder.h"

#include <QHash>
#include <limits>

const QString ImportApplier::historyNotWritableNote =
    QStringLiteral("Saved without a version: History can't be written.");

namespace {

using Version = VersionStore::Version;
using History = VersionStore::History;

constexpr qint64 largestNumber = std::numeric_limits<qint64>::max();

// The history changes of one import, made on a copy and put in place together with the library.
class StagedHistories {
public:
    StagedHistories(const VersionStore& store, double now)
        : m_file(store.data()), m_writable(store.writable()), m_now(now) {}

    bool writable() const { return m_writable; }
    bool changed() const { return m_changed; }
    const VersionStore::File& file() const { return m_file; }

    // The newest version holding `text`, as the history shows it.
    std::optional<qint64> newestVersionWithText(const QUuid& id, const QString& text) const {
        if (m_file.pendingPurge.contains(id))
            return std::nullopt;
        const QList<Version> versions = history(id).versions;
        // Goes from the newest version back, so of several versions with the same text the latest
        // one is found.
        for (auto version = versions.crbegin(); version != versions.crend(); ++version) {
            if (CanonicalText::equal(version->text, text))
                return version->number;
        }
        return std::nullopt;
    }

    // Adds a version when the history may take one; beyond five, the oldest version other than `kept` goes.
    std::optional<qint64> append(const QUuid& id, const QString& text, VersionStore::Kind kind,
                                 const std::optional<QString>& source, std::optional<qint64> kept) {
        if (!m_writable || m_file.pendingPurge.contains(id))
            return std::nullopt;
        History updated = history(id);
        // The counter can't go past the largest number, so a history that has reached it takes no
        // more versions.
        if (updated.nextNumber >= largestNumber)
            return std::nullopt;
        const qint64 number = updated.appendVersion(m_now, text, kind, source, kept).number;
        store(id, updated);
        return number;
    }

    void markBaselineTaken(const QUuid& id) {
        if (!m_writable)
            return;
        // Writes back only when the flag really changes, so that `changed` stays false for an
        // import that alters no history.
        History updated = history(id);
        if (updated.baselineTaken)
            return;
        updated.baselineTaken = true;
        store(id, updated);
    }

    // A snippet coming back into the library is no longer waiting for its history to be purged.
    void release(const QUuid& id) {
        if (m_writable && m_file.pendingPurge.remove(id))
            m_changed = true;
    }

private:
    // Gives a copy, empty for an id without a history. Edits count only once `store` puts them
    // back.
    History history(const QUuid& id) const { return m_file.snippets.value(VersionStore::historyKey(id)); }
    void store(const QUuid& id, const History& history) {
        m_file.snippets.insert(VersionStore::historyKey(id), history);
        m_changed = true;
    }

    VersionStore::File m_file;
    bool m_writable;
    // Read once per import, so the versions it adds carry the same moment.
    double m_now;
    bool m_changed = false;
};

QHash<QUuid, qsizetype> positionsByID(const QList<Snippet>& snippets) {
    QHash<QUuid, qsizetype> positions;
    positions.reserve(snippets.size());
    // Runs from the end so that the first of several equal ids wins: for ids X, Y, X the later
    // insert of 0 replaces 2.
    for (qsizetype position = snippets.size() - 1; position >= 0; --position)
        positions.insert(snippets.at(position).id, position);
    return positions;
}

} // namespace

std::variant<ImportPreview, ImportError>
ImportApplier::applyImport(const ImportPreview& preview, const std::optional<QSet<qint64>>& selection,
                           bool clearConflicts, const QString& fileName, ImportUndo::Capture* before) const {
    if (m_store.isReadOnly())
        return ImportError::libraryReadOnly();

    // Points into the caller's preview, which stays unchanged throughout. Both lists grow
    // together, so an index means the same row in each.
    QList<const ImportPreview::Row*> chosen;
    QList<Snippet> sources;
    chosen.reserve(preview.rows.size());
    sources.reserve(preview.rows.size());
    for (const ImportPreview::Row& row : preview.rows) {
        // Duplicates are left out even when selected; without a selection, the other rows are all
        // taken.
        if (row.duplicate || (selection && !selection->contains(row.id)))
            continue;
        chosen.append(&row);
        sources.append(preview.source(row));
    }
    const QList<Snippet> current = m_store.snippets();
    // The library may have changed since the preview was shown, so the rows are judged again.
    // Their ids now count within `sources`, which is why `chosen` can be indexed by them below.
    const ImportPreview fresh = ImportPreviewBuilder::buildImportPreview(
        sources, current, preview.exported, preview.writer == SnippetWriter::Windows);

    QList<Snippet> working = current;
    working.reserve(current.size() + fresh.rows.size());
    QHash<QUuid, qsizetype> positions = positionsByID(working);
    StagedHistories histories(m_versions, m_clock.now());
    QList<QUuid> touched;
    QHash<QUuid, qint64> importedNumbers;
    qint64 changed = 0;
    qint64 unbound = 0;
    for (const ImportPreview::Row& row : fresh.rows) {
        if (row.duplicate)
            continue;
        Snippet snippet = row.snippet;
        if (clearConflicts && row.conflict) {
            snippet.keyCode.reset();
            snippet.modifiers.reset();
        }
        const auto old = positions.constFind(snippet.id);
        if (row.changed && old != positions.cend()) {
            const Snippet& replaced = working.at(*old);
            // Clearing a conflicting shortcut can leave nothing different from the library's
            // snippet. Such a row gets no version and counts as skipped.
            if (replaced == snippet)
                continue;
            ++changed;
            touched.append(snippet.id);
            // The replaced text must stay in the history. A version already holding it is reused,
            // otherwise one is added, and its number is passed on so that adding the imported text
            // can't push it out.
            std::optional<qint64> before = histories.newestVersionWithText(snippet.id, replaced.text);
            if (!before) {
                before = histories.append(snippet.id, replaced.text, VersionStore::Kind::beforeImport,
                                          std::nullopt, std::nullopt);
            }
            if (const auto imported = histories.append(snippet.id, snippet.text, VersionStore::Kind::imported,
                                                       fileName, before))
                importedNumbers.insert(snippet.id, *imported);
            histories.markBaselineTaken(snippet.id);
            // Comes last, because `replaced` refers to this very element and its text is needed
            // above.
            working[*old] = snippet;
        } else {
            // The size before the append is the new snippet's index, so the position has to be
            // recorded first.
            positions.insert(snippet.id, working.size());
            working.append(snippet);
            // Has to come before the append, which refuses an id still waiting for a purge.
            histories.release(snippet.id);
            histories.append(snippet.id, snippet.text, VersionStore::Kind::imported, fileName, std::nullopt);
            histories.markBaselineTaken(snippet.id);
            touched.append(snippet.id);
        }
        // A row counts once, whether its shortcut was cleared in the shown preview, the new one or
        // both. A shortcut reset above because of a conflict doesn't count by itself.
        if (chosen.at(row.id)->shortcutWasCleared || row.shortcutWasCleared)
            ++unbound;
    }

    ImportPreview result;
    // The working list only ever grows by added snippets, so the difference is their number.
    result.added = working.size() - current.size();
    result.changed = changed;
    const bool historyWritable = m_versions.writable();
    // The plan already names every snippet the import adds or changes: its undo needs to know no others.
    if (before) {
        before->library = current;
        before->touchedIDs = QSet<QUuid>(touched.cbegin(), touched.cend());
        before->histories = ImportUndo::historiesOf(before->touchedIDs, m_versions.data().snippets);
        before->drafts.clear();
        const ImportUndo undo(m_store, m_versions, m_drafts, m_statusCenter);
        for (const auto& [id, snapshot] : undo.draftSnapshots(before->touchedIDs))
            before->drafts.insert(id, snapshot);
    }
    // Whatever shows drafts rescans the library when told, so it is told once, not once a row.
    m_store.raisingDraftRevisionOnce([&] {
        if (result.added + changed > 0) {
            // The histories first, so that the library's change handling sees the released ids.
            if (histories.changed()) {
                m_versions.setData(histories.file());
                m_versions.markChanged();
            }
            m_store.setSnippets(working);
        }
        // Only a snippet with a draft entry has a draft or a number to bring in line.
        const QSet<QUuid> drafted = m_drafts.idsWithDraftEntries();
        for (const QUuid& id : std::as_const(touched)) {
            if (drafted.contains(id)) {
                m_store.setDraft(m_drafts.draft(id), id, true);
                const auto number = importedNumbers.constFind(id);
                // Added snippets have no number here, nor do changed ones whose history took no
                // version; for these, none is set.
                m_drafts.setImportedVersion(
                    number == importedNumbers.cend() ? std::nullopt : std::optional<qint64>(*number), id);
            }
            // With a writable history this passes none, so no note from an earlier save stays on
            // the snippet.
            m_store.setPublicationNote(id, historyWritable ? std::nullopt
                                                           : std::optional<QString>(historyNotWritableNote));
        }
        if (!touched.isEmpty())
            m_store.raiseDraftRevision();
    });
    if (result.added + changed > 0 && !historyWritable)
        m_statusCenter.setLastError(historyNotWritableNote);
    // Undo brings back only the drafts the import removed: any other draft is the user's latest word.
    if (before) {
        // Keeps only entries that had a text before and have no draft now. If B's draft went
        // because it matched the import, it stays in the capture; A's draft, still in the store,
        // is taken out.
        before->drafts.removeIf([&](const QHash<QUuid, DraftSnapshot>::iterator& entry) {
            return !entry->text || m_drafts.draft(entry.key());
        });
    }
    // Must come before isDirty is read below: a store still dirty after the flush is reported as a
    // failed save.
    m_store.flushPendingSave();

    // Counted from the preview as shown: of ten rows, two added and three changed leave five
    // skipped, among them duplicates and unselected rows.
    result.skipped = preview.rows.size() - result.added - changed;
    result.unbound = unbound;
    result.saveFailed = m_store.isDirty();
    result.writer = preview.writer;
    result.droppedExtraFields = fresh.droppedExtraFields;
    return result;
}
