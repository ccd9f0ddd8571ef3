/*
 * Builds links and the update host from build settings. Strict parsing makes a malformed address
 * an invalid URL instead of repairing it.
 */
#include "info_windows/ProductLinks.h"

#include "controls/BuildInfo.h"
#include "info_windows/ProductAddresses.h"

QUrl ProductLinks::privacyPolicyURL() {
    return QUrl(QString::fromUtf8(ProductAddresses::privacyPolicy), QUrl::StrictMode);
}

QUrl ProductLinks::supportMailURL() {
    const QString address = BuildInfo::supportAddress();
    // Without an @ the result is an empty URL.
    if (!address.contains(QLatin1Char('@')))
        return {};
    return QUrl(QStringLiteral("mailto:") + address, QUrl::StrictMode);
}

QString ProductLinks::updateHost() {
    return QString::fromUtf8(ProductAddresses::updateHost);
}
