/*
 * Turns a record's moment of last use into words by searching the cached starts of recent days,
 * and converts to a calendar date only when the moment lies outside them. The caches fill inside
 * const calls without a lock, so one object must not be shared between threads.
 */
#include "library/LastUsedText.h"

#include <QDateTime>

LastUsedText::LastUsedText(const QTimeZone& zone, const QDate& today) : m_zone(zone), m_today(today) {}

std::optional<QString> LastUsedText::of(const UsageStore::Record& record) const {
    if (!record.lastUsedAt)
        return std::nullopt;
    const qint64 at = UsageStore::millisecondsSinceEpoch(*record.lastUsedAt);
    const size_t oldest = m_dayStarts.size() - 1;
    if (at < dayStart(0) && at >= dayStart(oldest)) {
        // The newest day that starts at or before the moment: day starts fall as the index grows.
        size_t after = 0;
        size_t atOrBefore = oldest;
        // Throughout, dayStart(after) > at >= dayStart(atOrBefore). For a moment yesterday,
        // `middle` runs through 15, 7, 3, 1 and 2 and the search ends at index 2, which is 1 day
        // ago.
        while (atOrBefore - after > 1) {
            const size_t middle = (after + atOrBefore) / 2;
            if (dayStart(middle) <= at)
                atOrBefore = middle;
            else
                after = middle;
        }
        return recentText(qint64(atOrBefore) - 1);
    }
    const QDate lastUsed = QDateTime::fromMSecsSinceEpoch(at, m_zone).date();
    const qint64 days = lastUsed.daysTo(m_today);
    // A later day gives a negative count and gets its date; the check also keeps the index within
    // m_recent.
    if (days >= 0 && days <= recentDays)
        return recentText(days);
    auto date = m_dates.find(lastUsed);
    if (date == m_dates.end())
        date = m_dates.insert(lastUsed, m_locale.toString(lastUsed, QLocale::ShortFormat));
    return *date;
}

// Index 0 is tomorrow and 31 is 30 days ago. Asking the zone for each start, rather than
// subtracting 24 hours, allows for days made longer or shorter by a clock change.
qint64 LastUsedText::dayStart(size_t index) const {
    std::optional<qint64>& start = m_dayStarts[index];
    if (!start)
        start = m_today.addDays(1 - qint64(index)).startOfDay(m_zone).toMSecsSinceEpoch();
    return *start;
}

const QString& LastUsedText::recentText(qint64 daysAgo) const {
    QString& text = m_recent[size_t(daysAgo)];
    if (text.isNull()) {
        if (daysAgo == 0)
            text = QStringLiteral("today");
        else if (daysAgo == 1)
            text = QStringLiteral("yesterday");
        else
            text = UsageStore::formatCount(daysAgo, m_locale) + QStringLiteral(" days ago");
    }
    return text;
}
