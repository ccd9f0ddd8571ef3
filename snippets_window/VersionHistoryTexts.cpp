/*
 * Turns a list of saved versions into the order, matches and sentences shown for it. The functions
 * rely on the list running from oldest to newest, so back() is the newest version. The detail text
 * builds on the date text, which adds the time text to a day named relative to now or formatted
 * through ICU. The one state kept between calls is the pattern cache.
 */
#include "snippets_window/VersionHistoryTexts.h"

#include "library/UnicodeText.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QDateTime>
#include <QHash>
#include <QKeySequence>
#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

// Stored dates count from 2001-01-01 00:00 UTC.
constexpr qint64 referenceDateMSecs = 978307200000;

QDateTime dateTimeOf(double date, const QTimeZone& zone) {
    // The double is cut to whole milliseconds. For example, 86400.5 becomes 978393600500, half a
    // second into 2 January 2001 UTC.
    return QDateTime::fromMSecsSinceEpoch(referenceDateMSecs + qint64(date * 1000.0), zone);
}

// The localized pattern for a skeleton such as "MMMd", made once per locale and skeleton.
QString bestPattern(const QLocale& locale, const char* skeleton) {
    // The cache is shared by all calls and has no lock, so callers must stay on one thread. A key
    // looks like "en_US/MMMd".
    static QHash<QString, QString> patterns;
    const QString key = locale.name() + u'/' + QLatin1String(skeleton);
    const auto known = patterns.constFind(key);
    if (known != patterns.cend())
        return *known;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    QString pattern;
    if (U_SUCCESS(status)) {
        const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString(skeleton), status);
        // The buffer of an ICU string need not end in a null character, so the length is passed
        // along with it.
        if (U_SUCCESS(status))
            pattern = QString(reinterpret_cast<const QChar*>(best.getBuffer()), best.length());
    }
    // A failed lookup is stored as an empty pattern too. It isn't tried again, and formattedDay()
    // takes emptiness as the sign to fall back.
    patterns.insert(key, pattern);
    return pattern;
}

// The day in the locale's form for the skeleton; the day is formatted at noon UTC so that no zone shifts it.
QString formattedDay(const QDate& day, const QLocale& locale, const char* skeleton) {
    const QString pattern = bestPattern(locale, skeleton);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    icu::SimpleDateFormat formatter(
        icu::UnicodeString(reinterpret_cast<const UChar*>(pattern.utf16()), int32_t(pattern.size())),
        icuLocale, status);
    // Without a usable pattern the day still appears, in Qt's own short form for the locale.
    if (pattern.isEmpty() || U_FAILURE(status))
        return locale.toString(day, QLocale::ShortFormat);
    // The formatter would otherwise use the default zone, and at UTC+13 noon UTC already falls on
    // the next day. setTimeZone() copies the zone, so ICU keeps ownership of its GMT object.
    formatter.setTimeZone(*icu::TimeZone::getGMT());
    const QDateTime noon(day, QTime(12, 0), QTimeZone::utc());
    icu::UnicodeString text;
    formatter.format(UDate(noon.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString keyText(QKeyCombination keys) {
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

} // namespace

VersionHistoryTexts::History VersionHistoryTexts::newestFirst(const History& history) {
    return History(history.rbegin(), history.rend());
}

std::optional<qint64> VersionHistoryTexts::versionNumberMatching(const QString& text,
                                                                 const History& history) {
    // Searching from the newest end decides between duplicates: if versions 3 and 5 hold the same
    // text, the result is 5. The comparison is exact, including case and white space.
    for (auto version = history.rbegin(); version != history.rend(); ++version) {
        if (version->text == text)
            return version->number;
    }
    return std::nullopt;
}

bool VersionHistoryTexts::isOnlyBaseline(const History& history) {
    // The size test comes first because front() must not be called on an empty list.
    return history.size() == 1 && history.front().kind == VersionStore::Kind::baseline;
}

// The number returned is that of the newest version, the one deleteOlderMessage() names as kept.
// With fewer than two versions there is nothing older to delete.
std::optional<qint64> VersionHistoryTexts::deleteOlderCandidate(const History& history) {
    if (history.size() < 2)
        return std::nullopt;
    return history.back().number;
}

QString VersionHistoryTexts::versionTimeText(double date, const QTimeZone& zone, const QLocale& locale) {
    return locale.toString(dateTimeOf(date, zone).time(), QLocale::ShortFormat);
}

QString VersionHistoryTexts::versionDateText(double date, double now, const QTimeZone& zone,
                                             const QLocale& locale) {
    // Calendar days in the given zone are compared, not elapsed hours: a version from 23:59 reads
    // "Yesterday" two minutes later. The year appears whenever it differs from today's, so on 2
    // January a version from 30 December shows it.
    const QDate day = dateTimeOf(date, zone).date();
    const QDate today = dateTimeOf(now, zone).date();
    QString dayText;
    if (day == today)
        dayText = QStringLiteral("Today");
    else if (day == today.addDays(-1))
        dayText = QStringLiteral("Yesterday");
    else
        dayText = formattedDay(day, locale, day.year() == today.year() ? "MMMd" : "MMMdy");
    return dayText + QStringLiteral(", ") + versionTimeText(date, zone, locale);
}

QString VersionHistoryTexts::signedCountText(qint64 count) {
    // Zero gives "+0". A negative count is negated before printing so that the true minus sign
    // U+2212 replaces the hyphen, as in "−12".
    return count >= 0 ? u'+' + QString::number(count) : QChar(0x2212) + QString::number(-count);
}

QString VersionHistoryTexts::versionDetailText(const VersionStore::Version& version, const History& history,
                                               double now, const QTimeZone& zone, const QLocale& locale) {
    const qint64 characters = UnicodeText::characterCount(version.text);
    QString text = versionDateText(version.date, now, zone, locale) + QStringLiteral(" \u00b7 ") +
                   QString::number(characters) + QStringLiteral(" characters");
    // These two kinds show their size alone, without a difference from the version before.
    if (version.kind == VersionStore::Kind::baseline || version.kind == VersionStore::Kind::beforeRestore)
        return text;
    // Starts at 1 because the oldest entry has nothing to be compared with. The neighbour in the
    // list counts, even if numbers between them are gone: 120 characters after 100 adds "+20". A
    // version not found in the history gets no difference.
    for (qsizetype index = 1; index < history.size(); ++index) {
        if (history.at(index).number == version.number) {
            text += QStringLiteral(" \u00b7 ") +
                    signedCountText(characters - UnicodeText::characterCount(history.at(index - 1).text));
            break;
        }
    }
    return text;
}

QString VersionHistoryTexts::deleteOlderMessage(const History& history) {
    if (history.isEmpty())
        return {};
    const VersionStore::Version& newest = history.back();
    const std::optional<QString> label = newest.label();
    const QString labelPart = label ? QStringLiteral(" (") + label->toLower() + u')' : QString();
    return QStringLiteral("Keeps Version ") + QString::number(newest.number) + labelPart +
           QStringLiteral(" and deletes the older versions. Undo with ") + keyText(Qt::CTRL | Qt::Key_Z) +
           u'.';
}

QStringList VersionHistoryTexts::historyHints(FooterMode mode) {
    switch (mode) {
    case FooterMode::standard:
        return {
            QStringLiteral("Select a version to compare it or restore it. Saving a 6th version removes the "
                           "oldest. Delete undoes with ") +
            keyText(Qt::CTRL | Qt::Key_Z) + u'.'};
    case FooterMode::comparing:
        return {QStringLiteral(
            "The shortcut always pastes the saved text. Restore makes a version the saved text again.")};
    case FooterMode::baseline:
        // Leaves the switch for the return at the end, so every path through the function returns
        // a value.
        break;
    }
    // Qt's codes for letter keys equal the upper-case Latin letters, so "s" would become 0x53,
    // Qt::Key_S. The save key must not be empty, since at(0) needs a character.
    const auto saveKey = Qt::Key(SnippetsWindowModel::saveKey.toUpper().at(0).unicode());
    return {
        QStringLiteral("Keyquill keeps one automatic version, taken the first time you change a snippet's "
                       "text, so you always have the original to go back to. It isn't taken again after you "
                       "delete it."),
        QStringLiteral("Press ") + keyText(Qt::CTRL | saveKey) +
            QStringLiteral(" whenever you want to keep another version.")};
}
