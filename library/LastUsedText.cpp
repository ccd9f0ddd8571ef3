#include "library/LastUsedText.h"

LastUsedText::LastUsedText(const QTimeZone& zone, const QDate& today) : m_zone(zone), m_today(today) {}

std::optional<QString> LastUsedText::of(const UsageStore::Record& record) const {
    if (!record.lastUsedAt)
        return std::nullopt;
    const QDate lastUsed = UsageStore::dayOf(*record.lastUsedAt, m_zone);
    const qint64 days = lastUsed.daysTo(m_today);
    if (days < 0 || days > recentDays) {
        auto date = m_dates.find(lastUsed);
        if (date == m_dates.end())
            date = m_dates.insert(lastUsed, m_locale.toString(lastUsed, QLocale::ShortFormat));
        return *date;
    }
    QString& text = m_recent[size_t(days)];
    if (text.isNull()) {
        if (days == 0)
            text = QStringLiteral("today");
        else if (days == 1)
            text = QStringLiteral("yesterday");
        else
            text = UsageStore::formatCount(days, m_locale) + QStringLiteral(" days ago");
    }
    return text;
}
