#include "app/LaunchSplashContent.h"

namespace {

std::optional<QString> text(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

LaunchSplashContent::LaunchSplashContent(const QVariantMap& info)
    : version(QStringLiteral("Version ") + text(info, shortVersionKey).value_or(QStringLiteral("Unknown"))),
      copyright(text(info, copyrightKey).value_or(QStringLiteral("An Ostrevane product"))),
      examples{{QStringLiteral("Email signature"), QStringLiteral("⌥⌘S")},
               {QStringLiteral("Meeting link"), QStringLiteral("⌥⌘M")},
               {QStringLiteral("Thanks reply"), QStringLiteral("⌥⌘T")},
               {QStringLiteral("Home address"), QStringLiteral("⌥⌘H")}} {}

QVariantMap LaunchSplashContent::mainBundleInfo() {
    return {{shortVersionKey, QString::fromUtf8(KEYQUILL_SHORT_VERSION)}};
}
