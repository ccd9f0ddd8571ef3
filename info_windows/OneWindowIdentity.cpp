/*
 * Forwards the settings window's reference to AppWindow's preferences entry, holding no pointer
 * here; landed() names the window before registering it.
 */
#include "info_windows/OneWindowIdentity.h"

#include "window_requests/AppWindow.h"

QWidget* OneWindowIdentity::window() {
    return AppWindow(AppWindow::preferences).window();
}

void OneWindowIdentity::setWindow(QWidget* window) {
    AppWindow(AppWindow::preferences).setWindow(window);
}

void OneWindowIdentity::Marker::landed(QWidget* window) {
    window->setObjectName(windowIdentifier);
    setWindow(window);
}
