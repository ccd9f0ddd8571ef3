#pragma once

#include "library/Snippet.h"

#include <QList>
#include <QUuid>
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
