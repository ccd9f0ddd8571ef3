/*
 * Computes the Help texts that depend on state, as pure functions of their arguments except
 * systemPrettyName(), which reads a file. The pasting texts share one decision: permission is
 * looked at first, and the restore preference counts only once it is granted. The title, the body,
 * the large-pictures text and the clipboard card must keep to that order or they would contradict
 * each other on screen. The remaining functions shorten a folder, build the support link and
 * assemble the diagnostic report, whose system name can come from the os-release parser at the
 * end.
 */
#include "info_windows/HelpTexts.h"

#include "preferences/PreferenceValues.h"

#include <QFile>
#include <QStringList>

namespace {
// Stands alone when permission is off and is followed by further sentences when only restoring is
// off, hence the complete sentence with no trailing space.
const QString leavesSnippet = QStringLiteral(
    "Keyquill leaves the snippet on the clipboard and doesn't restore the previous clipboard contents.");

// The restore preference alone isn't enough: without permission Keyquill doesn't send Ctrl+V, so
// there is no paste to restore after.
bool restores(const HelpTexts::Pasting& pasting) {
    return pasting.granted && pasting.restore;
}

// Trims first, so that the quotes are really the outermost characters, then removes one matching
// pair, then resolves the backslashes. The size test keeps a lone quote from counting as both the
// opening and the closing one.
QString unquoted(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    // Shell escapes of os-release values.
    QString plain;
    // A backslash is dropped and the character after it is taken literally, so a\"b becomes a"b
    // and two backslashes become one.
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept, which also keeps the
        // index inside the string.
        if (value[i] == u'\\' && i + 1 < value.size())
            ++i;
        plain.append(value[i]);
    }
    return plain;
}
} // namespace

// The delay is normalised before formatting, so the text names the normalised value and not the
// raw stored one. A normalised 0.35 reads "about 0.35 seconds".
QString HelpTexts::delayText(double restoreDelay) {
    // "%.2f" in the POSIX locale: always a full stop and two decimals.
    return QStringLiteral("about ") +
           QString::number(PreferenceValues::normalizedRestoreDelay(restoreDelay), 'f', 2) +
           QStringLiteral(" seconds");
}

QString HelpTexts::pastingTitle(const Pasting& pasting) {
    return restores(pasting) ? QStringLiteral("Your clipboard is used briefly")
                             : QStringLiteral("Pasting replaces your clipboard");
}

// Permission is tested before the preference, so with permission off the text is the same whether
// restoring is on or off.
QString HelpTexts::pastingBody(const Pasting& pasting) {
    if (!pasting.granted)
        return QStringLiteral(
            "Automatic pasting is unavailable, so Keyquill puts your snippet on the clipboard "
            "for you to paste with Ctrl+V. It doesn't restore the previous clipboard contents.");
    if (!pasting.restore)
        return QStringLiteral(
            "Keyquill puts your snippet on the clipboard, sends Ctrl+V to the app you are "
            "typing in, and leaves the snippet on the clipboard. It doesn't restore the "
            "previous clipboard contents. Wait a moment before triggering another snippet.");
    return QStringLiteral(
               "Keyquill puts your snippet on the clipboard, sends Ctrl+V to the app you are typing "
               "in, then restores the previous clipboard ") +
           delayText(pasting.restoreDelay) +
           QStringLiteral(" later. Wait for that restore before copying something else or triggering another "
                          "snippet.");
}

// Uses the same test as the title, so this section appears exactly when the title says the
// clipboard is used briefly.
std::optional<QString> HelpTexts::largePicturesBody(const Pasting& pasting) {
    if (!restores(pasting))
        return std::nullopt;
    return QStringLiteral(
        "Some apps copy pictures in several formats. Keyquill can drop a TIFF or BMP copy that's too large, "
        "too "
        "slow to read, or unreadable only if the same picture's PNG, JPEG or HEIC copy holds data. If that "
        "compact copy or anything else on the clipboard is too large, too slow to read, or unreadable, the "
        "paste is cancelled. A read taking over two seconds also cancels the paste. Keyquill reports "
        "cancelled "
        "pastes at the top of its menu and in the Snippets window. Apps that accept only TIFF or BMP may not "
        "paste the restored picture.");
}

QString HelpTexts::clipboardChangedBody(const Pasting& pasting) {
    if (!pasting.granted)
        return leavesSnippet;
    if (!pasting.restore)
        return leavesSnippet + QStringLiteral(" Wait a moment before triggering another snippet.") +
               QStringLiteral(" To restore it after each paste, turn on Restore clipboard after pasting in "
                              "Settings.");
    return QStringLiteral("Keyquill restores the clipboard after ") + delayText(pasting.restoreDelay) +
           QStringLiteral(
               ". Wait before copying or pasting another snippet. Copy text keeps the snippet on the "
               "clipboard.");
}

// The base text is the wording without an updater; with one, a sentence in it is rewritten
// afterwards.
QString HelpTexts::privacyStorageBody(bool updaterInstalled, const QString& dataFolder) {
    QString text =
        QStringLiteral("Keyquill saves snippets in your data folder (") + dataFolder +
        QStringLiteral(
            "). It makes no network requests and sends no usage data. When Keyquill pastes a snippet or you "
            "click Copy, that clipboard copy stays on this computer. Keyquill doesn't share it with other "
            "devices. Exported files aren't encrypted. You choose where to save them.");
    if (!updaterInstalled)
        return text;
    text.replace(QStringLiteral("This development build"), QStringLiteral("Keyquill"));
    // The search text must match the base sentence word for word. If that sentence is edited and
    // this isn't, nothing is replaced and the update check goes unmentioned.
    text.replace(QStringLiteral("no network requests and sends no usage data."),
                 QStringLiteral("no network requests except to check for Keyquill updates, which sends no "
                                "snippet data. It sends no usage data."));
    return text;
}

// With home "/home/user/", the folder "/home/user/data" becomes "~/data".
QString HelpTexts::shownFolder(const QString& folder, const QString& home) {
    // One trailing slash is removed so that both spellings of the home folder compare alike. A
    // home of "/" becomes empty and leaves the folder as it is.
    const QString trimmedHome = home.endsWith(u'/') ? home.chopped(1) : home;
    if (trimmedHome.isEmpty())
        return folder;
    if (folder == trimmedHome)
        return QStringLiteral("~");
    // The slash is part of the comparison, so "/home/username" isn't taken for a folder inside
    // "/home/user".
    if (folder.startsWith(trimmedHome + u'/'))
        return u'~' + folder.mid(trimmedHome.size());
    return folder;
}

std::optional<QUrl> HelpTexts::mailtoURL(const std::optional<QString>& address) {
    if (!address)
        return std::nullopt;
    // Everything but ASCII letters, digits and "-._~@" is encoded, "+" and spaces included.
    const QByteArray encoded = address->toUtf8().toPercentEncoding(QByteArrayLiteral("@"));
    // Strict mode makes a malformed address an invalid URL instead of having Qt repair it. The
    // encoded bytes are pure ASCII, so reading them as Latin-1 loses nothing.
    QUrl url(QStringLiteral("mailto:") + QString::fromLatin1(encoded), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QString HelpTexts::diagnosticReport(const HelpCheck& check, const Report& report) {
    // The error code is printed only with at least one failure; otherwise the line says "none",
    // whatever number the report carries.
    const QStringList lines{
        QStringLiteral("Keyquill ") + report.version + QStringLiteral(" (") + report.build +
            QStringLiteral(")"),
        QStringLiteral("Linux: ") + report.systemName,
        QStringLiteral("Paste permission: ") +
            (check.permission ? QStringLiteral("on") : QStringLiteral("off")),
        QStringLiteral("Snippets: ") + QString::number(check.snippetCount),
        QStringLiteral("Registration failures: ") + QString::number(check.failureCount),
        QStringLiteral("First registration error code: ") +
            (check.failureCount >= 1 ? QString::number(report.registrationErrorCode)
                                     : QStringLiteral("none")),
        QStringLiteral("No snippet names or text included."),
    };
    return lines.join(QLatin1Char('\n'));
}

// The first PRETTY_NAME line with a non-empty value wins. The key and its equals sign are 12
// characters, so mid(12) starts at the value: PRETTY_NAME="Example Linux" gives Example Linux.
QString HelpTexts::prettyName(const QString& osRelease) {
    for (const QString& line : osRelease.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("PRETTY_NAME="))) {
            const QString name = unquoted(line.mid(12));
            if (!name.isEmpty())
                return name;
        }
    }
    return QStringLiteral("Unknown");
}

// The first file that can be opened decides the result, even if that result is "Unknown".
QString HelpTexts::systemPrettyName() {
    for (const QString& path : {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return prettyName(QString::fromUtf8(file.readAll()));
    }
    return QStringLiteral("Unknown");
}
