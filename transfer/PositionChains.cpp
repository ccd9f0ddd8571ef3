/*
 * Keeps one doubly linked chain of list positions per hash, with the links in arrays indexed by
 * position and each chain's head in a linearly probed table. At least half of the table's slots
 * stay free, which is what lets every probe end, and slots are given up only by reset.
 */
#include "transfer/PositionChains.h"

void PositionChains::reset(qsizetype positions, qsizetype groups) {
    m_next.clear();
    m_previous.clear();
    m_next.reserve(positions);
    m_previous.reserve(positions);
    m_bits = 4;
    // At least twice as many slots as groups, rounded up to a power of two: 20 groups give 64
    // slots.
    while (qsizetype(1) << m_bits < groups * 2)
        ++m_bits;
    m_slots.assign(size_t(1) << m_bits, Slot{});
    m_used = 0;
}

void PositionChains::insert(size_t hash, qsizetype position) {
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

// The position must be in the chain of this very hash, since the hash is used only to move the
// head when the position comes first.
void PositionChains::remove(size_t hash, qsizetype position) {
    const qsizetype next = m_next[position];
    const qsizetype previous = m_previous[position];
    if (previous != none)
        m_next[previous] = next;
    else
        claim(hash).head = qint32(next);
    if (next != none)
        m_previous[next] = previous;
}

const PositionChains::Slot* PositionChains::find(size_t hash) const {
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
PositionChains::Slot& PositionChains::claim(size_t hash) {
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

// Only the heads move; the chains are linked by position and stay as they are. m_bits rises before
// rehashing because start depends on it.
void PositionChains::grow() {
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
