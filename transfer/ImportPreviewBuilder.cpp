#include "transfer/ImportPreviewBuilder.h"

#include "library/CanonicalText.h"
#include "transfer/ImportMatchKey.h"

#include <QHash>
#include <QSet>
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
class PositionIndex {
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

QHash<QUuid, qsizetype> positionsByID(const QList<Snippet>& snippets) {
    QHash<QUuid, qsizetype> positions;
    positions.reserve(snippets.size());
    // Backwards, so that the first snippet with an id is the one that counts.
    for (qsizetype position = snippets.size() - 1; position >= 0; --position)
        positions.insert(snippets.at(position).id, position);
    return positions;
}

std::optional<QString> windowsNote(const ImportPreview::Row& row, const QList<Snippet>& library,
                                   const QHash<QUuid, qsizetype>& libraryPositions) {
    if (row.duplicate)
        return std::nullopt;
    const std::optional<SnippetJSONValue> incoming = windowsValue(row.snippet);
    const bool incomingIsNull = incoming && incoming->kind() == SnippetJSONValue::Kind::Null;
    if (!row.changed) {
        if (incoming && !incomingIsNull)
            return QStringLiteral("Has a Windows shortcut");
        return std::nullopt;
    }
    const auto position = libraryPositions.constFind(row.snippet.id);
    const std::optional<SnippetJSONValue> old =
        position == libraryPositions.cend() ? std::nullopt : windowsValue(library.at(*position));
    if (!incoming)
        return old ? std::optional<QString>(QStringLiteral("Windows shortcut cleared")) : std::nullopt;
    if (old && *old == *incoming)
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
    ImportPreview preview;
    preview.exported = exported;
    preview.writer = fromWindows ? SnippetWriter::Windows : SnippetWriter::Mac;
    preview.rows.reserve(incoming.size());

    const QHash<QUuid, qsizetype> libraryPositions = positionsByID(library);

    // Pass 1: duplicates and changes, each row against the library as the earlier rows leave it.
    QList<Snippet> working = library;
    QHash<QUuid, qsizetype> workingPositions = libraryPositions;
    std::vector<size_t> workingHashes;
    workingHashes.reserve(library.size() + incoming.size());
    PositionIndex equivalents;
    for (qsizetype position = 0; position < working.size(); ++position) {
        workingHashes.push_back(ImportMatchKey::equivalenceHash(working.at(position)));
        equivalents.insert(workingHashes.back(), position);
    }
    QSet<QUuid> seen;
    seen.reserve(incoming.size());
    for (qsizetype index = 0; index < incoming.size(); ++index) {
        const Snippet& source = incoming.at(index);
        const auto existing = libraryPositions.constFind(source.id);
        const bool existingID = existing != libraryPositions.cend();
        Snippet normalised =
            existingID ? source.mergedForImport(working.at(workingPositions.value(source.id)), fromWindows)
                       : source;
        ImportPreview::Row row;
        row.id = index;
        row.shortcutWasCleared = normalised.shortcutValidationMessage().has_value();
        if (row.shortcutWasCleared) {
            normalised.keyCode.reset();
            normalised.modifiers.reset();
        }
        normalised.label = normalised.label.trimmed();

        if (seen.contains(normalised.id)) {
            row.duplicate = true;
        } else if (!existingID) {
            seen.insert(normalised.id);
            const size_t hash = ImportMatchKey::equivalenceHash(normalised);
            row.duplicate = equivalents
                                .first(hash,
                                       [&](qsizetype position) {
                                           return isEquivalentForImport(working.at(position), normalised);
                                       })
                                .has_value();
            if (!row.duplicate) {
                workingPositions.insert(normalised.id, working.size());
                equivalents.insert(hash, working.size());
                workingHashes.push_back(hash);
                working.append(normalised);
            }
        } else {
            seen.insert(normalised.id);
            const qsizetype position = workingPositions.value(normalised.id);
            row.duplicate = working.at(position) == normalised;
            if (!row.duplicate) {
                const size_t hash = ImportMatchKey::equivalenceHash(normalised);
                equivalents.remove(workingHashes[position], position);
                equivalents.insert(hash, position);
                workingHashes[position] = hash;
                working[position] = normalised;
                row.changed = true;
            }
        }
        row.snippet = std::move(normalised);
        row.source = source;
        preview.rows.append(std::move(row));
    }

    // Pass 2: snippets that a later row of a Mac file changes are left out of the conflict check.
    QSet<QUuid> pending;
    if (!fromWindows) {
        for (const ImportPreview::Row& row : std::as_const(preview.rows)) {
            if (row.changed)
                pending.insert(row.snippet.id);
        }
    }

    // Pass 3: conflicts against the library as the earlier rows leave it, and the Windows notes. Only
    // snippets with a key code that are not pending stand in the shortcut index.
    QList<Snippet> conflicts = library;
    QHash<QUuid, qsizetype> conflictPositions = libraryPositions;
    PositionIndex shortcuts;
    for (qsizetype position = 0; position < conflicts.size(); ++position) {
        const Snippet& snippet = conflicts.at(position);
        if (snippet.keyCode && !pending.contains(snippet.id))
            shortcuts.insert(ImportMatchKey::shortcutHash(snippet), position);
    }
    for (ImportPreview::Row& row : preview.rows) {
        const Snippet& normalised = row.snippet;
        const auto known = conflictPositions.constFind(normalised.id);
        if (pending.remove(normalised.id) && known != conflictPositions.cend() &&
            conflicts.at(*known).keyCode)
            shortcuts.insert(ImportMatchKey::shortcutHash(conflicts.at(*known)), *known);

        if (!row.duplicate && normalised.keyCode && !(fromWindows && row.changed)) {
            const std::optional<qsizetype> holder =
                shortcuts.first(ImportMatchKey::shortcutHash(normalised), [&](qsizetype position) {
                    const Snippet& other = conflicts.at(position);
                    return other.id != normalised.id && !pending.contains(other.id) &&
                           other.keyCode == normalised.keyCode && other.modifiers == normalised.modifiers;
                });
            if (holder)
                row.conflict = conflicts.at(*holder).displayLabel();
        }

        if (!row.duplicate) {
            if (known != conflictPositions.cend()) {
                const Snippet& replaced = conflicts.at(*known);
                if (replaced.keyCode)
                    shortcuts.remove(ImportMatchKey::shortcutHash(replaced), *known);
                conflicts[*known] = normalised;
                if (normalised.keyCode)
                    shortcuts.insert(ImportMatchKey::shortcutHash(normalised), *known);
            } else {
                conflictPositions.insert(normalised.id, conflicts.size());
                if (normalised.keyCode)
                    shortcuts.insert(ImportMatchKey::shortcutHash(normalised), conflicts.size());
                conflicts.append(normalised);
            }
        }
        row.windowsNote = windowsNote(row, library, libraryPositions);

        if (row.duplicate)
            ++preview.skipped;
        else if (row.changed)
            ++preview.changed;
        else
            ++preview.added;
        if (!row.duplicate && row.shortcutWasCleared)
            ++preview.unbound;
        preview.droppedExtraFields += row.source->droppedExtraFields;
    }
    return preview;
}
