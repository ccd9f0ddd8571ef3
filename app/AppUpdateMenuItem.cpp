#include "app/AppUpdateMenuItem.h"

#include "platform/ui/SystemSymbols.h"

#include <QPalette>

AppUpdateMenuItem::AppUpdateMenuItem(const QString& title, bool canCheckForUpdates, QObject* parent)
    : QAction(title, parent) {
    setIcon(SystemSymbols::icon(symbol, QPalette::WindowText));
    setEnabled(canCheckForUpdates);
}
