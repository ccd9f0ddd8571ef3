#include "snippets_window/VersionHistoryTexts.h"

#include <algorithm>

VersionHistoryTexts::History VersionHistoryTexts::newestFirst(const History& history) {
    History reversed(history.rbegin(), history.rend());
    return reversed;
}

std::optional<qint64> VersionHistoryTexts::versionNumberMatching(const QString& text,
                                                                 const History& history) {
    for (auto version = history.rbegin(); version != history.rend(); ++version) {
        if (version->text == text)
            return version->number;
    }
    return std::nullopt;
}

bool VersionHistoryTexts::isOnlyBaseline(const History& history) {
    return history.size() == 1 && history.front().kind == VersionStore::Kind::baseline;
}

std::optional<qint64> VersionHistoryTexts::deleteOlderCandidate(const History& history) {
    if (history.size() < 2)
        return std::nullopt;
    return history.back().number;
}

QString VersionHistoryTexts::versionTimeText(double, const QTimeZone&, const QLocale&) {
    return {};
}

QString VersionHistoryTexts::versionDateText(double, double, const QTimeZone&, const QLocale&) {
    return {};
}

QString VersionHistoryTexts::signedCountText(qint64 count) {
    return count >= 0 ? u"+"_qs + QString::number(count) : u"\u2212"_qs + QString::number(-count);
}

QString VersionHistoryTexts::versionDetailText(const VersionStore::Version&, const History&, double,
                                               const QTimeZone&, const QLocale&) {
    return {};
}

QString VersionHistoryTexts::deleteOlderMessage(const History&) {
    return {};
}

QStringList VersionHistoryTexts::historyHints(FooterMode) {
    return {};
}

qint64 VersionHistoryTexts::characterCount(const QString& text) {
    return text.size();
}
