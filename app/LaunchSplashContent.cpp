/*
 * Builds the launch card's texts in the constructor from a map of program information, with a
 * fixed text for each value it cannot use.
 */
#include "app/LaunchSplashContent.h"

#include "library/Snippet.h"

namespace {

// The examples' shortcuts: Ctrl+Alt with a letter, the combinations Help recommends.
QString example(qint64 letterKeyCode) {
    return Snippet::shortcutDisplayString(letterKeyCode, Snippet::controlModifier | Snippet::optionModifier);
}

std::optional<QString> text(const QVariantMap& info, const QString& key) {
    const QVariant value = info.value(key);
    // A missing key gives an invalid variant, which fails this test as well. Numbers are not
    // converted: a version stored as 2 counts as missing.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

// The prefix goes before the fallback too, so the card then reads "Version Unknown".
LaunchSplashContent::LaunchSplashContent(const QVariantMap& info)
    : version(QStringLiteral("Version ") + text(info, shortVersionKey).value_or(QStringLiteral("Unknown"))),
      copyright(text(info, copyrightKey).value_or(QStringLiteral("An Ostrevane product"))),
      examples{{QStringLiteral("Email signature"), example(1)},
               {QStringLiteral("Meeting link"), example(46)},
               {QStringLiteral("Thanks reply"), example(17)},
               {QStringLiteral("Home address"), example(4)}} {}
