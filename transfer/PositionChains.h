#pragma once

#include <QtGlobal>
#include <cstddef>
#include <vector>

// Positions of a list grouped by a hash in chains threaded through two arrays, with the chains' heads in an
// open-addressing table: adding and removing a position take constant time, and asking whether any position
// of a group matches walks only that group. Kept between uses, so that its arrays keep their memory.
class PositionChains {
public:
    // Empties it, with room for `positions` positions and a table of heads with room for `groups` hashes
    // that grows when more arrive.
    void reset(qsizetype positions, qsizetype groups);
    void insert(size_t hash, qsizetype position);
    void remove(size_t hash, qsizetype position);
    // Asks the processor to fetch the hash's slot before it is needed.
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
    const Slot* find(size_t hash) const;
    Slot& claim(size_t hash);
    void grow();

    int m_bits = 4;
    qsizetype m_used = 0;
    std::vector<Slot> m_slots = std::vector<Slot>(16);
    std::vector<qsizetype> m_next;
    std::vector<qsizetype> m_previous;
};
