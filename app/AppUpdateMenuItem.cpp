#include "app/AppUpdateMenuItem.h"

#include "platform/ui/SystemSymbols.h"

#include <QGuiApplication>
#include <QPalette>

AppUpdateMenuItem::AppUpdateMenuItem(const QString& title, bool canCheckForUpdates, QObject* parent)
    : QAction(title, parent) {
    const QPixmap image =
        SystemSymbols::image(symbol, QSize(16, 16), QGuiApplication::palette().color(QPalette::WindowText));
    if (!image.isNull())
        setIcon(QIcon(image));
    setEnabled(canCheckForUpdates);
}
