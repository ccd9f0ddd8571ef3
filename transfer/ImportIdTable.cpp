/*
 * Sizes the id table for one pass, then tells library ids, new ids and repeats apart by one signed
 * number per id.
 */
#include "transfer/ImportIdTable.h"

void ImportIdTable::reset(const QList<Snippet>& library, qsizetype incoming) {
    size_t size = 16;
    // Doubling keeps the size a power of two, as the mask needs, and the spare third ends each
    // probe: 20 ids need 30 slots and get 32.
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
    // Tested before the negation below, which would overflow for seenNew.
    if (found == seenNew)
        return {newID, true};
    // Library position 4 is stored as 5, and as -5 once seen; both decode to 4.
    const bool seen = found < 0;
    const qsizetype position = (seen ? -found : found) - 1;
    found = -(position + 1);
    return {position, seen};
}
