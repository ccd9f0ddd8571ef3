#include "transfer/ImportPreviewBuilder.h"

#include "library/CanonicalText.h"
#include "transfer/ImportMatchKey.h"

#include <QHash>
#include <limits>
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

// Positions of a list grouped by a hash in chains threaded through two arrays, with the chains' heads in an
// open-addressing table: adding and removing a position take constant time, and asking whether any position
// of a group matches walks only that group.
class PositionChains {
public:
    explicit PositionChains(qsizetype capacity) {
        m_next.reserve(capacity);
        m_previous.reserve(capacity);
        while (qsizetype(1) << m_bits < capacity * 2)
            ++m_bits;
        m_slots.assign(size_t(1) << m_bits, Slot{});
    }
    void insert(size_t hash, qsizetype position) {
        if (position >= qsizetype(m_next.size())) {
            m_next.resize(position + 1, none);
            m_previous.resize(position + 1, none);
        }
        Slot& slot = claim(hash);
        m_next[position] = slot.head;
        m_previous[position] = none;
        if (slot.head != none)
            m_previous[slot.head] = position;
        slot.head = position;
    }
    void remove(size_t hash, qsizetype position) {
        const qsizetype next = m_next[position];
        const qsizetype previous = m_previous[position];
        if (previous != none)
            m_next[previous] = next;
        else
            claim(hash).head = next;
        if (next != none)
            m_previous[next] = previous;
    }
    template <typename Accept> bool any(size_t hash, Accept accept) const {
        const Slot* slot = find(hash);
        for (qsizetype position = slot ? slot->head : none; position != none; position = m_next[position]) {
            if (accept(position))
                return true;
        }
        return false;
    }

private:
    static constexpr qsizetype none = -1;
    struct Slot {
        size_t hash = 0;
        qsizetype head = none;
        bool used = false;
    };

    size_t start(size_t hash) const { return (hash * 0x9E3779B97F4A7C15ULL) >> (64 - m_bits); }
    const Slot* find(size_t hash) const {
        const size_t mask = m_slots.size() - 1;
        for (size_t index = start(hash);; index = (index + 1) & mask) {
            const Slot& slot = m_slots[index];
            if (!slot.used)
                return nullptr;
            if (slot.hash == hash)
                return &slot;
        }
    }
    // The slot of the hash, taken when there is none; a slot whose chain empties keeps its hash.
    Slot& claim(size_t hash) {
        if (const Slot* found = find(hash))
            return const_cast<Slot&>(*found);
        if (size_t(m_used + 1) * 2 > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        size_t index = start(hash);
        while (m_slots[index].used)
            index = (index + 1) & mask;
        ++m_used;
        m_slots[index] = Slot{hash, none, true};
        return m_slots[index];
    }
    void grow() {
        std::vector<Slot> old = std::move(m_slots);
        ++m_bits;
        m_slots.assign(size_t(1) << m_bits, Slot{});
        const size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.used)
                continue;
            size_t index = start(slot.hash);
            while (m_slots[index].used)
                index = (index + 1) & mask;
            m_slots[index] = slot;
        }
    }

    int m_bits = 4;
    qsizetype m_used = 0;
    std::vector<Slot> m_slots;
    std::vector<qsizetype> m_next;
    std::vector<qsizetype> m_previous;
};

// Ids of the library and of the rows seen so far, in one table so that each row costs one lookup.
class SeenIDs {
public:
    static constexpr qsizetype newID = -1;

    SeenIDs(const QList<Snippet>& library, qsizetype incoming) {
        m_entries.reserve(library.size() + incoming);
        // Backwards, so that the first snippet with an id is the one that counts.
        for (qsizetype position = library.size() - 1; position >= 0; --position)
            m_entries.insert(library.at(position).id, position + 1);
    }
    // The library position of the id (or newID), and whether an earlier row had the id.
    std::pair<qsizetype, bool> see(const QUuid& id) {
        qint64& entry = m_entries[id];
        if (entry == 0) {
            entry = seenNew;
            return {newID, false};
        }
        if (entry == seenNew)
            return {newID, true};
        const bool seen = entry < 0;
        const qsizetype position = (seen ? -entry : entry) - 1;
        entry = -(position + 1);
        return {position, seen};
    }

private:
    // 0: unknown; n > 0: library position n - 1, not seen yet; n < 0: library position -n - 1, seen.
    static constexpr qint64 seenNew = std::numeric_limits<qint64>::min();
    QHash<QUuid, qint64> m_entries;
};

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
    ImportPreview preview;
    preview.exported = exported;
    preview.writer = fromWindows ? SnippetWriter::Windows : SnippetWriter::Mac;
    preview.rows.reserve(incoming.size());

    // Pass 1: duplicates and changes, each row against the library as the earlier rows leave it. A row with a
    // library id keeps that snippet's position, in the working list as in the conflict list of pass 3.
    QList<Snippet> working = library;
    working.reserve(library.size() + incoming.size());
    std::vector<size_t> workingHashes;
    workingHashes.reserve(library.size() + incoming.size());
    PositionChains equivalents(library.size() + incoming.size());
    for (qsizetype position = 0; position < working.size(); ++position) {
        workingHashes.push_back(ImportMatchKey::equivalenceHash(working.at(position)));
        equivalents.insert(workingHashes.back(), position);
    }
    SeenIDs ids(library, incoming.size());
    std::vector<qsizetype> libraryPositions;
    libraryPositions.reserve(incoming.size());
    for (qsizetype index = 0; index < incoming.size(); ++index) {
        const Snippet& source = incoming.at(index);
        const auto [position, seen] = ids.see(source.id);
        libraryPositions.push_back(position);
        Snippet normalised =
            position != SeenIDs::newID ? source.mergedForImport(working.at(position), fromWindows) : source;
        ImportPreview::Row row;
        row.id = index;
        row.shortcutWasCleared = normalised.shortcutValidationMessage().has_value();
        if (row.shortcutWasCleared) {
            normalised.keyCode.reset();
            normalised.modifiers.reset();
        }
        normalised.label = normalised.label.trimmed();

        if (seen) {
            row.duplicate = true;
        } else if (position == SeenIDs::newID) {
            const size_t hash = ImportMatchKey::equivalenceHash(normalised);
            row.duplicate = equivalents.any(hash, [&](qsizetype candidate) {
                return isEquivalentForImport(working.at(candidate), normalised);
            });
            if (!row.duplicate) {
                equivalents.insert(hash, working.size());
                workingHashes.push_back(hash);
                working.append(normalised);
            }
        } else {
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

    // Pass 2: library snippets that a later row of a Mac file changes are left out of the conflict check.
    std::vector<bool> pending(library.size(), false);
    if (!fromWindows) {
        for (const ImportPreview::Row& row : std::as_const(preview.rows)) {
            if (row.changed)
                pending[libraryPositions[row.id]] = true;
        }
    }

    // Pass 3: conflicts against the library as the earlier rows leave it, and the Windows notes. Only
    // snippets with a key code that are not pending stand in the shortcut index.
    QList<Snippet> conflicts = library;
    OrderedPositions shortcuts;
    for (qsizetype position = 0; position < conflicts.size(); ++position) {
        const Snippet& snippet = conflicts.at(position);
        if (snippet.keyCode && !pending[position])
            shortcuts.insert(ImportMatchKey::shortcutHash(snippet), position);
    }
    for (ImportPreview::Row& row : preview.rows) {
        const Snippet& normalised = row.snippet;
        const qsizetype known = libraryPositions[row.id];
        if (known != SeenIDs::newID && pending[known]) {
            pending[known] = false;
            if (conflicts.at(known).keyCode)
                shortcuts.insert(ImportMatchKey::shortcutHash(conflicts.at(known)), known);
        }

        if (!row.duplicate && normalised.keyCode && !(fromWindows && row.changed)) {
            const std::optional<qsizetype> holder =
                shortcuts.first(ImportMatchKey::shortcutHash(normalised), [&](qsizetype position) {
                    const Snippet& other = conflicts.at(position);
                    return other.id != normalised.id && !(position < library.size() && pending[position]) &&
                           other.keyCode == normalised.keyCode && other.modifiers == normalised.modifiers;
                });
            if (holder)
                row.conflict = conflicts.at(*holder).displayLabel();
        }

        if (!row.duplicate) {
            if (known != SeenIDs::newID) {
                const Snippet& replaced = conflicts.at(known);
                if (replaced.keyCode)
                    shortcuts.remove(ImportMatchKey::shortcutHash(replaced), known);
                conflicts[known] = normalised;
                if (normalised.keyCode)
                    shortcuts.insert(ImportMatchKey::shortcutHash(normalised), known);
            } else {
                if (normalised.keyCode)
                    shortcuts.insert(ImportMatchKey::shortcutHash(normalised), conflicts.size());
                conflicts.append(normalised);
            }
        }
        row.windowsNote = windowsNote(row, row.changed ? &library.at(known) : nullptr);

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
