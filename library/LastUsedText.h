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

    const QString& recentText(qint64 daysAgo) const;

    QTimeZone m_zone;
    QDate m_today;
    QLocale m_locale;
    // Where tomorrow starts, then today, then each day back to `recentDays` ago, in milliseconds since 1970.
    std::array<qint64, recentDays + 2> m_dayStarts{};
    // Filled as they are first needed: by days ago, and by date for the other days.
    mutable std::array<QString, recentDays + 1> m_recent;
    mutable QHash<QDate, QString> m_dates;
};
