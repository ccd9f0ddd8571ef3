/*
 * Checks the wording and the small lookups behind the version history list: dates, size changes,
 * ordering, matching, delete messages and footer hints. The functions are static and take the
 * history, the current time, the zone and the locale as arguments, so each test feeds in fixed
 * values and compares strings or numbers without a window or a clock. Histories are listed oldest
 * first, and the size changes, the matching and the delete candidate all depend on that order.
 */
#include "snippets_window/VersionHistoryTexts.h"
#include "tests/support/QStringPrinting.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Texts = VersionHistoryTexts;
using Kind = VersionStore::Kind;

// A zone behind UTC shows whether days are counted locally: 23:59 on January 14 here is already
// 04:59 on January 15 in UTC, and must still read as yesterday.
const QTimeZone zone("America/New_York");
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Seconds since 2001 of a wall-clock time in the test's time zone.
double at(int year, int month, int day, int hour, int minute) {
    // QDateTime counts from 1970, so the start of 2001 in UTC is subtracted. 10:00 on January 15,
    // 2024 is 15:00 UTC and gives 727023600.
    const QDateTime local(QDate(year, month, day), QTime(hour, minute), zone);
    return double(local.toSecsSinceEpoch() -
                  QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
}

// The braces fill the struct by position, with the date ahead of the text, unlike this helper's
// own parameters. Reordering the struct's fields would break this line.
VersionStore::Version version(qint64 number, const QString& text, Kind kind = Kind::saved, double date = 0) {
    return {number, date, text, kind, std::nullopt};
}

TEST(VersionHistoryTexts, DayTextsAreTodayYesterdayOrTheLocalesShortDate) {
    const double now = at(2024, 1, 15, 10, 0);
    struct Case {
        const char* name;
        double date;
        QString text;
    };
    // Days are calendar days, not spans of 24 hours: 23:59 the evening before is only ten hours
    // before `now` yet reads as yesterday. The year appears when it differs from that of `now`,
    // whether the date lies before or after it.
    const std::vector<Case> cases = {
        {"earlier today", at(2024, 1, 15, 0, 5), "Today, 12:05 AM"},
        {"yesterday evening", at(2024, 1, 14, 23, 59), "Yesterday, 11:59 PM"},
        {"two days ago", at(2024, 1, 13, 15, 41), "Jan 13, 3:41 PM"},
        {"last December, viewed in January", at(2023, 12, 31, 9, 2), "Dec 31, 2023, 9:02 AM"},
        {"next year", at(2025, 3, 4, 9, 2), "Mar 4, 2025, 9:02 AM"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Texts::versionDateText(row.date, now, zone, english), row.text);
    }
    // Just after midnight, a save from under nine hours ago already belongs to yesterday.
    EXPECT_EQ(Texts::versionDateText(at(2024, 3, 4, 15, 41), at(2024, 3, 5, 0, 30), zone, english),
              QStringLiteral("Yesterday, 3:41 PM"));
}

TEST(VersionHistoryTexts, TheDetailLineAddsTheChangeInSizeOnlyForLaterUserVersions) {
    const double now = at(2024, 1, 15, 10, 0);
    const double date = at(2024, 1, 14, 9, 2);
    // A change is measured against the entry directly before, whatever its kind: version 5 has 4
    // characters against 1 in version 4, hence +3. Version 4 is a letter plus a combining accent,
    // two code units that must count as one character, so against the 2 of version 3 it shows −1.
    // The baseline and the automatic version made before a restore show no change, nor does
    // version 9, which the history doesn't contain.
    const QList<VersionStore::Version> history = {
        version(1, "abc", Kind::baseline, date),     version(2, "abcdefg", Kind::saved, date),
        version(3, "ab", Kind::beforeRestore, date), version(4, u"e\u0301"_qs, Kind::imported, date),
        version(5, "abcd", Kind::saved, date),
    };
    struct Case {
        VersionStore::Version version;
        QString detail;
    };
    const std::vector<Case> cases = {
        {history[0], u"Yesterday, 9:02 AM \u00b7 3 characters"_qs},
        {history[1], u"Yesterday, 9:02 AM \u00b7 7 characters \u00b7 +4"_qs},
        {history[2], u"Yesterday, 9:02 AM \u00b7 2 characters"_qs},
        {history[3], u"Yesterday, 9:02 AM \u00b7 1 characters \u00b7 \u22121"_qs},
        {history[4], u"Yesterday, 9:02 AM \u00b7 4 characters \u00b7 +3"_qs},
        {version(9, "missing", Kind::saved, date), u"Yesterday, 9:02 AM \u00b7 7 characters"_qs},
    };
    for (const Case& row : cases)
        EXPECT_EQ(Texts::versionDetailText(row.version, history, now, zone, english), row.detail)
            << row.version.number;
    // A saved version that comes first has no predecessor, so its change is left out rather than
    // counted from zero.
    const QList<VersionStore::Version> savedFirst = {version(2, "abcdefg", Kind::saved, date)};
    EXPECT_EQ(Texts::versionDetailText(savedFirst[0], savedFirst, now, zone, english),
              u"Yesterday, 9:02 AM \u00b7 7 characters"_qs);
}

TEST(VersionHistoryTexts, OrderMatchingAndTheInspectorsTests) {
    // Gaps in the numbers tell a version number apart from a list position, and the text shared by
    // 1 and 7 shows that the newest match wins.
    const QList<VersionStore::Version> history = {version(1, "same", Kind::baseline), version(4, "other"),
                                                  version(7, "same")};
    EXPECT_EQ(Texts::versionNumberMatching("same", history), 7);
    EXPECT_EQ(Texts::versionNumberMatching("absent", history), std::nullopt);
    EXPECT_EQ(Texts::versionNumberMatching("same", {}), std::nullopt);
    QList<qint64> newest;
    for (const VersionStore::Version& entry : Texts::newestFirst(history))
        newest.append(entry.number);
    EXPECT_EQ(newest, (QList<qint64>{7, 4, 1}));
    // A single version leaves nothing older to delete, so there is no candidate. With more, the
    // result is the newest number, the version that is kept.
    EXPECT_EQ(Texts::deleteOlderCandidate({history[0]}), std::nullopt);
    EXPECT_EQ(Texts::deleteOlderCandidate(history), 7);
    // Both conditions count: the list holds exactly one version, and that version is a baseline.
    EXPECT_TRUE(Texts::isOnlyBaseline({history[0]}));
    EXPECT_FALSE(Texts::isOnlyBaseline({history[1]}));
    EXPECT_FALSE(Texts::isOnlyBaseline(history));
}

TEST(VersionHistoryTexts, CountsMessagesAndHintsUseTheDesktopsKeyNames) {
    // Zero takes a plus sign, and negatives use the true minus sign U+2212 instead of a hyphen.
    EXPECT_EQ(Texts::signedCountText(0), QStringLiteral("+0"));
    EXPECT_EQ(Texts::signedCountText(14), QStringLiteral("+14"));
    EXPECT_EQ(Texts::signedCountText(-7), u"\u22127"_qs);
    EXPECT_EQ(Texts::deleteOlderMessage({}), QString());
    // The message names the last version in the list, and adds the remark in brackets because that
    // one was made automatically before a restore.
    EXPECT_EQ(Texts::deleteOlderMessage({version(1, "a"), version(3, "b", Kind::beforeRestore)}),
              QStringLiteral(
                  "Keeps Version 3 (saved automatically before restoring) and deletes the older versions. "
                  "Undo with Ctrl+Z."));
    EXPECT_EQ(Texts::deleteOlderMessage({version(1, "a"), version(2, "b")}),
              QStringLiteral("Keeps Version 2 and deletes the older versions. Undo with Ctrl+Z."));
    EXPECT_EQ(
        Texts::historyHints(Texts::FooterMode::standard),
        QStringList{"Select a version to compare it or restore it. Saving a 6th version removes the oldest. "
                    "Delete undoes with Ctrl+Z."});
    EXPECT_EQ(
        Texts::historyHints(Texts::FooterMode::comparing),
        QStringList{
            "The shortcut always pastes the saved text. Restore makes a version the saved text again."});
    const QStringList baseline = Texts::historyHints(Texts::FooterMode::baseline);
    // Guards the two index accesses below.
    ASSERT_EQ(baseline.size(), 2);
    EXPECT_TRUE(baseline[0].startsWith("Keyquill keeps one automatic version"));
    EXPECT_EQ(baseline[1], QStringLiteral("Press Ctrl+S whenever you want to keep another version."));
}

} // namespace
