/*
 * Turns the constants compiled into the program into an info map, URLs and texts. Empty constants
 * are left out of the map, and the version functions at the end read it through textOrUnknown, so
 * an empty constant comes out as "Unknown".
 */
#include "controls/BuildInfo.h"

#include "controls/BuildConstants.h"

namespace {

void insertUnlessEmpty(QVariantMap& info, const QString& key, const char* value) {
    const QString text = QString::fromUtf8(value);
    if (!text.isEmpty())
        info.insert(key, text);
}

} // namespace

QVariantMap BuildInfo::mainBundleInfo() {
    QVariantMap info;
    insertUnlessEmpty(info, shortVersionKey, BuildConstants::shortVersion);
    insertUnlessEmpty(info, buildNumberKey, BuildConstants::buildNumber);
    insertUnlessEmpty(info, copyrightKey, BuildConstants::copyright);
    return info;
}

QString BuildInfo::textOrUnknown(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    // An absent key gives an invalid QVariant, which fails this test too. Nothing is converted: a
    // number stored under the key also answers "Unknown".
    if (value.typeId() != QMetaType::QString)
        return QStringLiteral("Unknown");
    return value.toString();
}

QUrl BuildInfo::makerSite() {
    return QUrl(QString::fromUtf8(BuildConstants::makerSite));
}

QString BuildInfo::supportAddress() {
    return QString::fromUtf8(BuildConstants::supportAddress);
}

QString appShortVersion() {
    return BuildInfo::textOrUnknown(BuildInfo::mainBundleInfo(), BuildInfo::shortVersionKey);
}

QString appBuildNumber() {
    return BuildInfo::textOrUnknown(BuildInfo::mainBundleInfo(), BuildInfo::buildNumberKey);
}
