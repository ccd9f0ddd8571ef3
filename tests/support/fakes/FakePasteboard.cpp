/*
 * Holds the clipboard as a list of items and imitates slow, missing and oversized data. readData()
 * runs its hooks and the timeout check before it looks at the contents, so whatever onRead changes
 * is what the same read then sees.
 */
#include "tests/support/fakes/FakePasteboard.h"

#include <algorithm>

Pasteboard::TypesRead FakePasteboard::readTypes(double, qint64) {
    TypesRead result;
    for (const Item& item : m_items) {
        QStringList types;
        for (const Entry& entry : item)
            types.append(entry.type);
        result.items.append(types);
    }
    return result;
}

Pasteboard::DataRead FakePasteboard::readData(qsizetype item, const QString& type, double timeoutSeconds,
                                              qint64 maxBytes) {
    ++m_dataReadCount;
    if (onRead)
        onRead(item, type);
    const double duration = m_readDurations.value(type, 0.0);
    // The time reported is capped by the timeout: a 5-second read with a 2-second timeout reports
    // 2 and then ends as timedOut.
    if (onTimePassed)
        onTimePassed(std::min(duration, timeoutSeconds));
    if (duration > timeoutSeconds)
        return {ReadStatus::timedOut, {}};
    if (item < 0 || item >= m_items.size() || m_unreadable.contains({item, type}))
        return {ReadStatus::noData, {}};
    const Item& entries = m_items[item];
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.type == type; });
    if (found == entries.end())
        return {ReadStatus::noData, {}};
    if (found->data.size() > maxBytes)
        return {ReadStatus::tooLarge, {}};
    return {ReadStatus::ok, found->data};
}

void FakePasteboard::clearContents() {
    ++m_clearCount;
    m_items.clear();
    ++m_changeCount;
}

bool FakePasteboard::writeItems(const QList<Item>& items, bool currentHostOnly) {
    // A failed write raises neither the write count nor the change count.
    if (m_writesFail)
        return false;
    ++m_writeCount;
    m_lastWriteCurrentHostOnly = currentHostOnly;
    m_items = items;
    ++m_changeCount;
    return true;
}

void FakePasteboard::copyFromElsewhere(const QList<Item>& items) {
    m_items = items;
    ++m_changeCount;
}
