#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// What the launch card shows: the version, the maker line and four example snippets.
struct LaunchSplashContent {
    struct Example {
        QString name;
        // Already in display form ("Ctrl+Alt+S").
        QString shortcut;
        bool operator==(const Example&) const = default;
    };

    static inline const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
    static inline const QString copyrightKey = QStringLiteral("NSHumanReadableCopyright");

    // From the program's information values (`shortVersionKey`, `copyrightKey`); a missing value, or one
    // that is not text, gives "Unknown" as the version and the maker's line as the copyright.
    explicit LaunchSplashContent(const QVariantMap& info);

    QString version;
    QString copyright;
    QList<Example> examples;
};
