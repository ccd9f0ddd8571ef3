#include "transfer/ImportIdTable.h"

#include <cstring>

void ImportIdTable::reset(const QList<Snippet>& library, qsizetype incoming) {
    size_t size = 16;
    while (size < size_t(library.size() + incoming) * 3 / 2)
        size *= 2;
    m_slots.assign(size, Slot{});
    m_mask = size - 1;
    // Backwards, so that the first snippet with an id is the one that counts.
    for (qsizetype position = library.size() - 1; position >= 0; --position)
        entry(library.at(position).id) = position + 1;
}

std::pair<qsizetype, bool> ImportIdTable::see(const QUuid& id) {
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

size_t ImportIdTable::hash(const QUuid& id) {
    static_assert(sizeof(QUuid) == 16);
    quint64 high = 0;
    quint64 low = 0;
    std::memcpy(&high, &id, 8);
    std::memcpy(&low, reinterpret_cast<const char*>(&id) + 8, 8);
    const quint64 mixed = (high ^ (low * 0x9E3779B97F4A7C15ULL)) * 0xD6E8FEB86659FD93ULL;
    return mixed ^ (mixed >> 32);
}

// The entry of the id, unknown for an id not in the table yet; the table never fills up.
qint64& ImportIdTable::entry(const QUuid& id) {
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
