#pragma once

#include <QAction>
#include <QString>

// The tray item that asks for an update check; it cannot be chosen while no check may start.
class AppUpdateMenuItem : public QAction {
    Q_OBJECT
public:
    static inline const QString symbol = QStringLiteral("arrow.triangle.2.circlepath");

    AppUpdateMenuItem(const QString& title, bool canCheckForUpdates, QObject* parent = nullptr);
};
