#pragma once

#include "library/Snippet.h"

#include <QList>
#include <QUuid>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

// Ids of the library and of the import rows seen so far, in one flat open-addressing table sized for all of
// them, so that each row costs one probe. Kept between uses, so that its table keeps its memory.
class ImportIdTable {
public:
    static constexpr qsizetype newID = -1;

    // Holds the library's ids, with room for `incoming` more.
    void reset(const QList<Snippet>& library, qsizetype incoming);
    // Asks the processor to fetch the id's slot before it is needed.
    void prefetch(const QUuid& id) const { __builtin_prefetch(&m_slots[hash(id) & m_mask]); }
    // The library position of the id (or newID), and whether an earlier row had the id.
    std::pair<qsizetype, bool> see(const QUuid& id);

private:
    // n > 0: library position n - 1, not seen yet; n < 0: library position -n - 1, seen. A slot whose entry
    // is unknown is free: every id put in the table gets another entry at once.
    static constexpr qint64 unknown = 0;
    static constexpr qint64 seenNew = std::numeric_limits<qint64>::min();
    struct Slot {
        QUuid id;
        qint64 entry = unknown;
    };

    static size_t hash(const QUuid& id);
    qint64& entry(const QUuid& id);

    std::vector<Slot> m_slots = std::vector<Slot>(16);
    size_t m_mask = 15;
};

// Inline: they run for every row, a few rows ahead as well.
inline size_t ImportIdTable::hash(const QUuid& id) {
    static_assert(sizeof(QUuid) == 16);
    quint64 high = 0;
    quint64 low = 0;
    std::memcpy(&high, &id, 8);
    std::memcpy(&low, reinterpret_cast<const char*>(&id) + 8, 8);
    const quint64 mixed = (high ^ (low * 0x9E3779B97F4A7C15ULL)) * 0xD6E8FEB86659FD93ULL;
    return mixed ^ (mixed >> 32);
}

// The entry of the id, unknown for an id not in the table yet; the table never fills up.
inline qint64& ImportIdTable::entry(const QUuid& id) {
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
