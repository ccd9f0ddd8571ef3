#include "transfer/ImportPreviewBuilder.h"

#include "library/CanonicalText.h"
#include "transfer/ImportMatchKey.h"

#include <set>
#include <unordered_map>
#include <vector>

namespace {

const QString windowsMember = QStringLiteral("windows");

std::optional<SnippetJSONValue> windowsValue(const Snippet& snippet) {
    const auto member = snippet.extraFields.find(windowsMember);
    if (member == snippet.extraFields.end())
        return std::nullopt;
    return member->second;
}

// Positions of a list grouped by a hash, each group in list order, so that the first match in list order is
// found without scanning the list.
class OrderedPositions {
public:
    void insert(size_t hash, qsizetype position) { m_groups[hash].insert(position); }
    void remove(size_t hash, qsizetype position) {
        const auto group = m_groups.find(hash);
        if (group == m_groups.end())
            return;
        group->second.erase(position);
        if (group->second.empty())
            m_groups.erase(group);
    }
    template <typename Accept> std::optional<qsizetype> first(size_t hash, Accept accept) const {
        const auto group = m_groups.find(hash);
        if (group == m_groups.end())
            return std::nullopt;
        for (const qsizetype position : group->second) {
            if (accept(position))
                return position;
        }
        return std::nullopt;
    }

private:
    std::unordered_map<size_t, std::set<qsizetype>> m_groups;
};

// How many rows ahead the tables' slots are fetched.
constexpr qsizetype lookahead = 16;

// Starts the row over with the snippet as it would be imported: an invalid shortcut removed, the label
// trimmed. The row may hold an earlier classification.
void startRow(ImportPreview::Row& row, Snippet snippet) {
    row.duplicate = false;
    row.changed = false;
    row.conflict.reset();
    row.windowsNote.reset();
    row.shortcutWasCleared = snippet.shortcutValidationMessage().has_value();
    if (row.shortcutWasCleared) {
        snippet.keyCode.reset();
        snippet.modifiers.reset();
    }
    snippet.label = std::move(snippet.label).trimmed();
    row.snippet = std::move(snippet);
}

// `old` is the library's snippet with the row's id, for a changed row.
std::optional<QString> windowsNote(const ImportPreview::Row& row, const Snippet* old) {
    if (row.duplicate)
        return std::nullopt;
    const std::optional<SnippetJSONValue> incoming = windowsValue(row.snippet);
    const bool incomingIsNull = incoming && incoming->kind() == SnippetJSONValue::Kind::Null;
    if (!row.changed) {
        if (incoming && !incomingIsNull)
            return QStringLiteral("Has a Windows shortcut");
        return std::nullopt;
    }
    const std::optional<SnippetJSONValue> before = old ? windowsValue(*old) : std::nullopt;
    if (!incoming)
        return before ? std::optional<QString>(QStringLiteral("Windows shortcut cleared")) : std::nullopt;
    if (before && *before == *incoming)
        return std::nullopt;
    return incomingIsNull ? QStringLiteral("Windows shortcut cleared")
                          : QStringLiteral("Windows shortcut changed");
}

} // namespace

bool ImportPreviewBuilder::isEquivalentForImport(const Snippet& existing, const Snippet& candidate) {
    if (!CanonicalText::equal(existing.label.trimmed(), candidate.label.trimmed()) ||
        !CanonicalText::equal(existing.text, candidate.text) || existing.keyCode != candidate.keyCode ||
        existing.modifiers != candidate.modifiers)
        return false;
    const std::optional<SnippetJSONValue> left = windowsValue(existing);
    const std::optional<SnippetJSONValue> right = windowsValue(candidate);
    return left.has_value() == right.has_value() && (!left || *left == *right);
}

ImportPreview ImportPreviewBuilder::buildImportPreview(const QList<Snippet>& incoming,
                                                       const QList<Snippet>& library,
                                                       std::optional<double> exported, bool fromWindows) {
    return ImportPreviewBuilder().classify(incoming, library, exported, fromWindows, {});
}

const std::vector<size_t>& ImportPreviewBuilder::libraryHashes(const QList<Snippet>& library) {
    // The kept copy shares the library's buffer, so any change to the library detaches it from the copy.
    if (!m_library.isSharedWith(library) || m_libraryHashes.size() != size_t(library.size())) {
        m_library = library;
        m_libraryHashes.clear();
        m_libraryHashes.reserve(library.size());
        for (const Snippet& snippet : library)
            m_libraryHashes.push_back(ImportMatchKey::equivalenceHash(snippet));
    }
    return m_libraryHashes;
}

ImportPreview ImportPreviewBuilder::classify(const QList<Snippet>& incoming, const QList<Snippet>& library,
                                             std::optional<double> exported, bool fromWindows,
                                             QList<ImportPreview::Row> reusedRows) {
    ImportPreview preview;
    preview.rows = std::move(reusedRows);
    preview.exported = exported;
    preview.writer = fromWindows ? SnippetWriter::Windows : SnippetWriter::Mac;
    // Every row is made in place and never moves, so the working lists below may point into the rows.
    preview.rows.resize(incoming.size());
    preview.sources = incoming;

    // Pass 1: duplicates and changes, each row against the library as the earlier rows leave it. A row with a
    // library id keeps that snippet's position, in the working list as in the conflict list of pass 2.
    // The scratch lists are the builder's, so that a classification after a toggle reuses their memory.
    std::vector<const Snippet*>& working = m_working;
    working.clear();
    working.reserve(library.size() + incoming.size());
    for (const Snippet& snippet : library)
        working.push_back(&snippet);
    std::vector<size_t>& workingHashes = m_workingHashes;
    const std::vector<size_t>& hashes = libraryHashes(library);
    workingHashes.assign(hashes.begin(), hashes.end());
    workingHashes.reserve(library.size() + incoming.size());
    PositionChains& equivalents = m_equivalents;
    equivalents.reset(library.size() + incoming.size(), library.size());
    for (qsizetype position = 0; position < library.size(); ++position)
        equivalents.insert(workingHashes[position], position);

    // Three stages a few rows apart, because the tables are too large for the cache: fetch the id's slot;
    // look the id up and, for a row with a new id, which does not depend on the earlier rows, make the row
    // and fetch its group's slot; then classify the row against the library as the earlier rows leave it.
    ImportIdTable& ids = m_ids;
    ids.reset(library, incoming.size());
    std::vector<qsizetype>& libraryPositions = m_libraryPositions;
    libraryPositions.resize(incoming.size());
    std::vector<bool>& idSeen = m_idSeen;
    idSeen.resize(incoming.size());
    std::vector<size_t>& newRowHashes = m_newRowHashes;
    newRowHashes.resize(incoming.size());
    // Library snippets that a row of a Mac file changes.
    std::vector<bool>& pending = m_pending;
    pending.assign(library.size(), false);
    std::vector<qsizetype>& checkedRows = m_checkedRows;
    checkedRows.clear();
    const auto locate = [&](qsizetype index) {
        const Snippet& source = incoming.at(index);
        const auto [position, seen] = ids.see(source.id);
        libraryPositions[index] = position;
        idSeen[index] = seen;
        preview.droppedExtraFields += source.droppedExtraFields;
        if (position != ImportIdTable::newID)
            return;
        ImportPreview::Row& row = preview.rows[index];
        startRow(row, source);
        if (!seen) {
            newRowHashes[index] = ImportMatchKey::equivalenceHash(row.snippet);
            equivalents.prefetch(newRowHashes[index]);
        }
    };
    for (qsizetype index = -2 * lookahead; index < incoming.size(); ++index) {
        if (index + 2 * lookahead < incoming.size())
            ids.prefetch(incoming.at(index + 2 * lookahead).id);
        if (index + lookahead >= 0 && index + lookahead < incoming.size())
            locate(index + lookahead);
        if (index < 0)
            continue;
        const qsizetype position = libraryPositions[index];
        ImportPreview::Row& row = preview.rows[index];
        row.id = index;
        if (position != ImportIdTable::newID)
            startRow(row, incoming.at(index).mergedForImport(*working[position], fromWindows));
        const Snippet& normalised = row.snippet;

        if (idSeen[index]) {
            row.duplicate = true;
        } else if (position == ImportIdTable::newID) {
            const size_t hash = newRowHashes[index];
            row.duplicate = equivalents.any(hash, [&](qsizetype candidate) {
                return isEquivalentForImport(*working[candidate], normalised);
            });
            if (!row.duplicate) {
                equivalents.insert(hash, working.size());
                workingHashes.push_back(hash);
                working.push_back(&normalised);
            }
        } else {
            row.duplicate = *working[position] == normalised;
            if (!row.duplicate) {
                const size_t hash = ImportMatchKey::equivalenceHash(normalised);
                equivalents.remove(workingHashes[position], position);
                equivalents.insert(hash, position);
                workingHashes[position] = hash;
                working[position] = &normalised;
                row.changed = true;
                // A Mac file's change leaves the library snippet out of the conflict check until its row.
                if (!fromWindows)
                    pending[position] = true;
            }
        }
        if (position != ImportIdTable::newID || !row.duplicate)
            checkedRows.push_back(index);
    }

    // Pass 2: conflicts against the library as the earlier rows leave it, and the Windows notes, for the rows
    // that are not duplicates with new ids: those have neither. Only snippets with a key code that are not
    // pending stand in the shortcut index.
    std::vector<const Snippet*>& conflicts = m_conflicts;
    conflicts.clear();
    conflicts.reserve(working.size());
    OrderedPositions shortcuts;
    for (qsizetype position = 0; position < library.size(); ++position) {
        const Snippet& snippet = library.at(position);
        conflicts.push_back(&snippet);
        if (snippet.keyCode && !pending[position])
            shortcuts.insert(ImportMatchKey::shortcutHash(snippet), position);
    }
    for (const qsizetype index : checkedRows) {
        ImportPreview::Row& row = preview.rows[index];
        const Snippet& normalised = row.snippet;
        const qsizetype known = libraryPositions[row.id];
        if (known != ImportIdTable::newID && pending[known]) {
            pending[known] = false;
            if (conflicts[known]->keyCode)
                shortcuts.insert(ImportMatchKey::shortcutHash(*conflicts[known]), known);
        }

        if (!row.duplicate && normalised.keyCode && !(fromWindows && row.changed)) {
            const std::optional<qsizetype> holder =
                shortcuts.first(ImportMatchKey::shortcutHash(normalised), [&](qsizetype position) {
                    const Snippet& other = *conflicts[position];
                    return other.id != normalised.id && !(position < library.size() && pending[position]) &&
                           other.keyCode == normalised.keyCode && other.modifiers == normalised.modifiers;
                });
            if (holder)
                row.conflict = conflicts[*holder]->displayLabel();
        }

        if (!row.duplicate) {
            if (known != ImportIdTable::newID) {
                const Snippet& replaced = *conflicts[known];
                if (replaced.keyCode)
                    shortcuts.remove(ImportMatchKey::shortcutHash(replaced), known);
                conflicts[known] = &normalised;
                if (normalised.keyCode)
                    shortcuts.insert(ImportMatchKey::shortcutHash(normalised), known);
            } else {
                if (normalised.keyCode)
                    shortcuts.insert(ImportMatchKey::shortcutHash(normalised), conflicts.size());
                conflicts.push_back(&normalised);
            }
        }
        row.windowsNote = windowsNote(row, row.changed ? &library.at(known) : nullptr);

        if (row.changed)
            ++preview.changed;
        else if (!row.duplicate)
            ++preview.added;
        if (!row.duplicate && row.shortcutWasCleared)
            ++preview.unbound;
    }
    preview.skipped = incoming.size() - preview.added - preview.changed;
    return preview;
}
