#pragma once

#include "info_windows/HelpCheck.h"

#include <QString>
#include <QUrl>
#include <optional>

// The texts of Help that are computed: the pasting texts from the permission and the pasting preferences,
// the privacy text, the support link and the diagnostic report.
class HelpTexts {
public:
    struct Pasting {
        bool granted = false;
        bool restore = false;
        // As stored; the texts show it normalised.
        double restoreDelay = 0.35;
    };

    static QString delayText(double restoreDelay);
    static QString pastingTitle(const Pasting& pasting);
    static QString pastingBody(const Pasting& pasting);
    // Present only while pasting restores the clipboard.
    static std::optional<QString> largePicturesBody(const Pasting& pasting);
    // The Troubleshooting card "My clipboard changed".
    static QString clipboardChangedBody(const Pasting& pasting);
    // The first Privacy section, in the wording of a build with or without the update service, naming the
    // folder the library is kept in.
    static QString privacyStorageBody(bool updaterInstalled, const QString& dataFolder);
    // A folder as the user writes it: the home folder as "~".
    static QString shownFolder(const QString& folder, const QString& home);

    // "mailto:" and the address, percent-encoded but for letters, digits and "-._~@"; none without an
    // address.
    static std::optional<QUrl> mailtoURL(const std::optional<QString>& address);

    struct Report {
        QString version;
        QString build;
        // The distribution's name as the system states it.
        QString systemName;
        qint64 registrationErrorCode = 0;
    };
    // Seven lines without a final line feed; never a snippet's name or text.
    static QString diagnosticReport(const HelpCheck& check, const Report& report);

    // PRETTY_NAME of an os-release file's contents, unquoted; "Unknown" without one.
    static QString prettyName(const QString& osRelease);
    // PRETTY_NAME of /etc/os-release, else of /usr/lib/os-release.
    static QString systemPrettyName();
};
