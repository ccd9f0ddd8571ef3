#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

// The program's Info values and its maker's addresses, fixed when the build is configured (CMake cache
// variables KEYQUILL_BUILD_NUMBER, KEYQUILL_COPYRIGHT, KEYQUILL_MAKER_SITE, KEYQUILL_SUPPORT_ADDRESS; the
// short version is the project's version).
class BuildInfo {
public:
    static inline const QString shortVersionKey = QStringLiteral("CFBundleShortVersionString");
    static inline const QString buildNumberKey = QStringLiteral("CFBundleVersion");
    static inline const QString copyrightKey = QStringLiteral("NSHumanReadableCopyright");

    // The Info values of this build; a value the build leaves empty is absent.
    static QVariantMap mainBundleInfo();
    // The text value of `key` in `info`, or "Unknown" when it is absent or not text.
    static QString textOrUnknown(const QVariantMap& info, const QString& key);
    static QUrl makerSite();
    static QString supportAddress();
};

// The short version ("1.0") and build number of this build, each "Unknown" when the build has none.
QString appShortVersion();
QString appBuildNumber();
