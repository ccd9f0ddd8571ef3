#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The addresses under the maker's web site (a setting of the build): the hosted privacy policy and release
// notes.
class MakerLinks {
public:
    static QString webSite();
    static QString webSiteHost();
    // None when the build's web site does not form a URL.
    static std::optional<QUrl> privacyPolicyURL();
    // The hosted release notes, at the fragment of `shortVersion` with its dots as dashes ("1-2-3").
    static QUrl releaseNotesURL(const QString& shortVersion);
};
