/*
 * Gives the action its icon and sets whether it is enabled from the flag passed in.
 */
#include "app/AppUpdateMenuItem.h"

#include "platform/SystemSymbols.h"

#include <QPalette>

AppUpdateMenuItem::AppUpdateMenuItem(const QString& title, bool canCheckForUpdates, QObject* parent)
    : QAction(title, parent) {
    setIcon(SystemSymbols::icon(symbol, QPalette::WindowText));
    setEnabled(canCheckForUpdates);
}
