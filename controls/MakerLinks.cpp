/*
 * Builds the maker's web addresses from the build's site setting, stripped of trailing slashes so
 * that each path can bring its own leading one.
 */
#include "controls/MakerLinks.h"

#include "controls/BuildInfo.h"

QString MakerLinks::webSite() {
    QString site = BuildInfo::makerSite().toString();
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

QString MakerLinks::webSiteHost() {
    return QUrl(webSite()).host();
}

std::optional<QUrl> MakerLinks::privacyPolicyURL() {
    // Worked out on the first call, then kept; the scheme and host checks turn away a relative
    // address.
    static const std::optional<QUrl> url = []() -> std::optional<QUrl> {
        const QUrl made(webSite() + QStringLiteral("/keyquill/privacy/"), QUrl::StrictMode);
        if (!made.isValid() || made.scheme().isEmpty() || made.host().isEmpty())
            return std::nullopt;
        return made;
    }();
    return url;
}

QUrl MakerLinks::releaseNotesURL(const QString& shortVersion) {
    QUrl url(webSite() + QStringLiteral("/keyquill/release-notes/"));
    url.setFragment(QString(shortVersion).replace(QLatin1Char('.'), QLatin1Char('-')));
    return url;
}
