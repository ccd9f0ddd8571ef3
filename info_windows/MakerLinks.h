#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The maker's addresses, settings of the build: the web site (with the hosted privacy policy and release
// notes under it) and the support e-mail address.
class MakerLinks {
public:
    static QString webSite();
    static QString webSiteHost();
    static QString supportAddress();
    // None when the build's web site does not form a URL.
    static std::optional<QUrl> privacyPolicyURL();
    // The hosted release notes, at the fragment of `shortVersion` with its dots as dashes ("1-2-3").
    static QUrl releaseNotesURL(const QString& shortVersion);
};
