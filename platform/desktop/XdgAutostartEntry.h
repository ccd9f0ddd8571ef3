#pragma once

#include "platform/desktop/LoginItemService.h"

#include <QString>

// The login item as a desktop entry in the XDG autostart folder: the desktop session starts every entry
// there at login, unless the entry is marked Hidden.
class XdgAutostartEntry {
public:
    // The entry at `filePath` starts `executablePath`.
    XdgAutostartEntry(QString filePath, QString executablePath);

    // "keyquill.desktop" in the autostart folder of $XDG_CONFIG_HOME (or ~/.config), for this executable.
    static XdgAutostartEntry live();
    static QString defaultFilePath();

    LoginItemService::Status status() const;
    std::optional<QString> setEnabled(bool enabled) const;
    LoginItemService service() const;

    // The Exec value that runs `executablePath` as one argument, whatever characters its path holds.
    static QString execValue(const QString& executablePath);

private:
    QByteArray contents() const;

    QString m_filePath;
    QString m_executablePath;
};
