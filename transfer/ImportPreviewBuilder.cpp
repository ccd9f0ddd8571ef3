#include "transfer/ImportPreviewBuilder.h"

#include "library/CanonicalText.h"
#include "transfer/ImportMatchKey.h"

#include <QHash>
#include <cstring>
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
    // Room for `positions` positions; the table of heads starts with room for `groups` hashes and grows.
    PositionChains(qsizetype positions, qsizetype groups) {
        m_next.reserve(positions);
        m_previous.reserve(positions);
        while (qsizetype(1) << m_bits < groups * 2)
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
        slot.head = qint32(position);
    }
    void remove(size_t hash, qsizetype position) {
        const qsizetype next = m_next[position];
        const qsizetype previous = m_previous[position];
        if (previous != none)
            m_next[previous] = next;
        else
            claim(hash).head = qint32(next);
        if (next != none)
            m_previous[next] = previous;
    }
    void prefetch(size_t hash) const { __builtin_prefetch(&m_slots[start(hash)]); }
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
    // 16 bytes, so that the table stays small enough for the cache.
    struct Slot {
        size_t hash = 0;
        qint32 head = none;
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

// Ids of the library and of the rows seen so far, in one flat open-addressing table sized for all of them,
// so that each row costs one probe.
class SeenIDs {
public:
    static constexpr qsizetype newID = -1;

    SeenIDs(const QList<Snippet>& library, qsizetype incoming) {
        size_t size = 16;
        while (size < size_t(library.size() + incoming) * 3 / 2)
            size *= 2;
        m_slots.assign(size, Slot{});
        m_mask = size - 1;
        // Backwards, so that the first snippet with an id is the one that counts.
        for (qsizetype position = library.size() - 1; position >= 0; --position)
            entry(library.at(position).id) = position + 1;
    }
    void prefetch(const QUuid& id) const { __builtin_prefetch(&m_slots[hash(id) & m_mask]); }
    // The library position of the id (or newID), and whether an earlier row had the id.
    std::pair<qsizetype, bool> see(const QUuid& id) {
        qint64& found = entry(id);
        if (found == unknown) {
            found = seenNew;
            return {newID, false};
        }
        if (found == seenNew)
            return {newID, true};
        const bool seen = found < 0;
        const qsizetype position = (seen ? -found : found) - 1;
        found = -(position + 1);
        return {position, seen};
    }

private:
    // n > 0: library position n - 1, not seen yet; n < 0: library position -n - 1, seen. A slot whose entry
    // is unknown is free: every id put in the table gets another entry at once.
    static constexpr qint64 unknown = 0;
    static constexpr qint64 seenNew = std::numeric_limits<qint64>::min();
    struct Slot {
        QUuid id;
        qint64 entry = unknown;
    };

    static size_t hash(const QUuid& id) {
        static_assert(sizeof(QUuid) == 16);
        quint64 high = 0;
        quint64 low = 0;
        std::memcpy(&high, &id, 8);
        std::memcpy(&low, reinterpret_cast<const char*>(&id) + 8, 8);
        quint64 mixed = (high ^ (low * 0x9E3779B97F4A7C15ULL)) * 0xD6E8FEB86659FD93ULL;
        return mixed ^ (mixed >> 32);
    }
    // The entry of the id, unknown for an id not in the table yet; the table never fills up.
    qint64& entry(const QUuid& id) {
        for (size_t index = hash(id) & m_mask;; index = (index + 1) & m_mask) {
            Slot& slot = m_slots[index];
            if (slot.entry == unknown) {
                slot.id = id;
                return slot.entry;
            }
            if (slot.id == id)
                return slot.entry;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// How many rows ahead the tables' slots are fetched.
constexpr qsizetype lookahead = 16;

// The snippet as it would be imported: an invalid shortcut removed, the label trimmed.
void setImportedForm(ImportPreview::Row& row, Snippet snippet) {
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
    return ImportPreviewBuilder().classify(incoming, library, exported, fromWindows);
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
                                             std::optional<double> exported, bool fromWindows) {
    ImportPreview preview;
    preview.exported = exported;
    preview.writer = fromWindows ? SnippetWriter::Windows : SnippetWriter::Mac;
    // Every row is made in place and never moves, so the working lists below may point into the rows.
    preview.rows.resize(incoming.size());
    preview.sources = incoming;

    // Pass 1: duplicates and changes, each row against the library as the earlier rows leave it. A row with a
    // library id keeps that snippet's position, in the working list as in the conflict list of pass 3.
    std::vector<const Snippet*> working;
    working.reserve(library.size() + incoming.size());
    for (const Snippet& snippet : library)
        working.push_back(&snippet);
    std::vector<size_t> workingHashes = libraryHashes(library);
    workingHashes.reserve(library.size() + incoming.size());
    PositionChains equivalents(library.size() + incoming.size(), library.size());
    for (qsizetype position = 0; position < library.size(); ++position)
        equivalents.insert(workingHashes[position], position);

    // The ids first, each row's slot fetched a few rows ahead: the tables are too large for the cache.
    SeenIDs ids(library, incoming.size());
    std::vector<qsizetype> libraryPositions(incoming.size());
    std::vector<bool> idSeen(incoming.size());
    for (qsizetype index = 0; index < incoming.size(); ++index) {
        if (index + lookahead < incoming.size())
            ids.prefetch(incoming.at(index + lookahead).id);
        const auto [position, seen] = ids.see(incoming.at(index).id);
        libraryPositions[index] = position;
        idSeen[index] = seen;
    }

    // A row with a new id does not depend on the earlier rows: it is made and hashed a few rows ahead, so
    // that its group's slot is in the cache when its turn comes. A row with a library id is merged with the
    // library's snippet as the earlier rows leave it.
    std::vector<size_t> newRowHashes(incoming.size());
    const auto prepareNewRow = [&](qsizetype index) {
        ImportPreview::Row& row = preview.rows[index];
        setImportedForm(row, incoming.at(index));
        if (!idSeen[index]) {
            newRowHashes[index] = ImportMatchKey::equivalenceHash(row.snippet);
            equivalents.prefetch(newRowHashes[index]);
        }
    };
    for (qsizetype index = 0; index < std::min(lookahead, incoming.size()); ++index) {
        if (libraryPositions[index] == SeenIDs::newID)
            prepareNewRow(index);
    }
    for (qsizetype index = 0; index < incoming.size(); ++index) {
        if (index + lookahead < incoming.size() && libraryPositions[index + lookahead] == SeenIDs::newID)
            prepareNewRow(index + lookahead);
        const qsizetype position = libraryPositions[index];
        ImportPreview::Row& row = preview.rows[index];
        row.id = index;
        if (position != SeenIDs::newID)
            setImportedForm(row, incoming.at(index).mergedForImport(*working[position], fromWindows));
        const Snippet& normalised = row.snippet;

        if (idSeen[index]) {
            row.duplicate = true;
        } else if (position == SeenIDs::newID) {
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
            }
        }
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
    std::vector<const Snippet*> conflicts;
    conflicts.reserve(working.size());
    OrderedPositions shortcuts;
    for (qsizetype position = 0; position < library.size(); ++position) {
        const Snippet& snippet = library.at(position);
        conflicts.push_back(&snippet);
        if (snippet.keyCode && !pending[position])
            shortcuts.insert(ImportMatchKey::shortcutHash(snippet), position);
    }
    for (ImportPreview::Row& row : preview.rows) {
        const Snippet& normalised = row.snippet;
        const qsizetype known = libraryPositions[row.id];
        if (known != SeenIDs::newID && pending[known]) {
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
            if (known != SeenIDs::newID) {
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

        if (row.duplicate)
            ++preview.skipped;
        else if (row.changed)
            ++preview.changed;
        else
            ++preview.added;
        if (!row.duplicate && row.shortcutWasCleared)
            ++preview.unbound;
        preview.droppedExtraFields += incoming.at(row.id).droppedExtraFields;
    }
    return preview;
}
