/*
 * Holds no pointer of its own: each call goes through a temporary AppWindow for the What's New
 * entry.
 */
#include "info_windows/ReleaseNotesIdentity.h"

#include "window_requests/AppWindow.h"

QWidget* ReleaseNotesIdentity::window() {
    return AppWindow(AppWindow::whatsNew).window();
}

void ReleaseNotesIdentity::setWindow(QWidget* window) {
    AppWindow(AppWindow::whatsNew).setWindow(window);
}

void ReleaseNotesIdentity::Marker::landed(QWidget* window) {
    setWindow(window);
}
