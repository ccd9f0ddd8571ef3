#include "library/LastUsedText.h"

#include <QDateTime>
#include <algorithm>
#include <functional>

LastUsedText::LastUsedText(const QTimeZone& zone, const QDate& today) : m_zone(zone), m_today(today) {
    for (qint64 index = 0; index < qint64(m_dayStarts.size()); ++index)
        m_dayStarts[size_t(index)] = m_today.addDays(1 - index).startOfDay(m_zone).toMSecsSinceEpoch();
}

std::optional<QString> LastUsedText::of(const UsageStore::Record& record) const {
    if (!record.lastUsedAt)
        return std::nullopt;
    const qint64 at = UsageStore::millisecondsSinceEpoch(*record.lastUsedAt);
    if (at < m_dayStarts.front() && at >= m_dayStarts.back()) {
        // The newest day that starts at or before the moment.
        const auto day = std::lower_bound(m_dayStarts.begin() + 1, m_dayStarts.end(), at, std::greater<>());
        return recentText(day - (m_dayStarts.begin() + 1));
    }
    const QDate lastUsed = QDateTime::fromMSecsSinceEpoch(at, m_zone).date();
    const qint64 days = lastUsed.daysTo(m_today);
    if (days >= 0 && days <= recentDays)
        return recentText(days);
    auto date = m_dates.find(lastUsed);
    if (date == m_dates.end())
        date = m_dates.insert(lastUsed, m_locale.toString(lastUsed, QLocale::ShortFormat));
    return *date;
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
