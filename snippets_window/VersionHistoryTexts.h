#pragma once

#include "library/VersionStore.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

// Order, matching and every text the version history shows about its versions. Pure functions.
class VersionHistoryTexts {
public:
    enum class FooterMode { standard, comparing, baseline };
    using History = QList<VersionStore::Version>;

    static History newestFirst(const History& history);
    static std::optional<qint64> versionNumberMatching(const QString& text, const History& history);
    static bool isOnlyBaseline(const History& history);
    static std::optional<qint64> deleteOlderCandidate(const History& history);

    // Dates are seconds since 2001-01-01 UTC; days and times are those of the zone and locale.
    static QString versionTimeText(double date, const QTimeZone& zone, const QLocale& locale);
    static QString versionDateText(double date, double now, const QTimeZone& zone, const QLocale& locale);
    static QString signedCountText(qint64 count);
    static QString versionDetailText(const VersionStore::Version& version, const History& history, double now,
                                     const QTimeZone& zone = QTimeZone::systemTimeZone(),
                                     const QLocale& locale = QLocale());
    static QString deleteOlderMessage(const History& history);
    static QStringList historyHints(FooterMode mode);
};
