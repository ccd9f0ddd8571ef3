#pragma once

#include "library/UsageStore.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <array>
#include <optional>

// When records were last used, said as of one day: "today", "yesterday", "N days ago" or the date. Built once
// for many records, it looks up the zone and the locale once, finds the recent days without converting each
// moment to a date, and writes each text once.
class LastUsedText {
public:
    LastUsedText(const QTimeZone& zone, const QDate& today);

    // Nothing for a record never used.
    std::optional<QString> of(const UsageStore::Record& record) const;

private:
    static constexpr qint64 recentDays = 30;

    // Where the day `index - 1` days ago starts (index 0: tomorrow), in milliseconds since 1970.
    qint64 dayStart(size_t index) const;
    const QString& recentText(qint64 daysAgo) const;

    QTimeZone m_zone;
    QDate m_today;
    QLocale m_locale;
    // Filled as they are first needed: where each recent day starts, the texts by days ago, and by date for
    // the other days. One record asks for a few day starts; many soon share them all.
    mutable std::array<std::optional<qint64>, recentDays + 2> m_dayStarts;
    mutable std::array<QString, recentDays + 1> m_recent;
    mutable QHash<QDate, QString> m_dates;
};
