#include "platform/desktop/XdgAutostartEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

XdgAutostartEntry::XdgAutostartEntry(QString filePath, QString executablePath)
    : m_filePath(std::move(filePath)), m_executablePath(std::move(executablePath)) {}

XdgAutostartEntry XdgAutostartEntry::live() {
    return XdgAutostartEntry(defaultFilePath(), QCoreApplication::applicationFilePath());
}

QString XdgAutostartEntry::defaultFilePath() {
    // A relative or empty XDG_CONFIG_HOME is to be ignored.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/autostart/keyquill.desktop");
}

LoginItemService::Status XdgAutostartEntry::status() const {
    // Opening a FIFO would wait for a writer for ever; no desktop starts anything from one.
    if (!QFileInfo(m_filePath).isFile())
        return LoginItemService::Status::notRegistered;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return LoginItemService::Status::notRegistered;
    // Desktops switch an entry off by marking it Hidden, which counts as deleted.
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line == "Hidden=true")
            return LoginItemService::Status::notRegistered;
    }
    return LoginItemService::Status::enabled;
}

std::optional<QString> XdgAutostartEntry::setEnabled(bool enabled) const {
    if (enabled) {
        QSaveFile file(m_filePath);
        const bool written = QDir().mkpath(QFileInfo(m_filePath).absolutePath()) &&
                             file.open(QIODevice::WriteOnly) && file.write(contents()) >= 0 && file.commit();
        if (!written)
            return QStringLiteral("Keyquill couldn't be set to open at login because the file %1 couldn't be "
                                  "written.")
                .arg(m_filePath);
        return std::nullopt;
    }
    if (QFileInfo::exists(m_filePath) && !QFile::remove(m_filePath))
        return QStringLiteral(
                   "Keyquill couldn't be stopped from opening at login because the file %1 couldn't "
                   "be removed.")
            .arg(m_filePath);
    return std::nullopt;
}

LoginItemService XdgAutostartEntry::service() const {
    return {[entry = *this] { return entry.status(); },
            [entry = *this](bool enabled) { return entry.setEnabled(enabled); }};
}

QByteArray XdgAutostartEntry::contents() const {
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Keyquill\nExec=%1\n")
        .arg(execValue(m_executablePath))
        .toUtf8();
}

QString XdgAutostartEntry::execValue(const QString& executablePath) {
    // Quoted as one argument, with the characters that stay special inside quotes escaped.
    QString quoted = QStringLiteral("\"");
    for (const QChar character : executablePath) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\')
            quoted += u'\\';
        quoted += character;
    }
    quoted += u'"';
    // A literal percent sign would read as a field code.
    quoted.replace(u'%', QStringLiteral("%%"));
    // The value is a desktop-entry string, whose own escapes apply before the quoting.
    QString value;
    for (const QChar character : quoted) {
        if (character == u'\\')
            value += QStringLiteral("\\\\");
        else if (character == u'\n')
            value += QStringLiteral("\\n");
        else if (character == u'\t')
            value += QStringLiteral("\\t");
        else if (character == u'\r')
            value += QStringLiteral("\\r");
        else
            value += character;
    }
    return value;
}
