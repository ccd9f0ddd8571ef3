#include "info_windows/WelcomeWindowIdentity.h"

#include "window_requests/AppWindow.h"

QWidget* WelcomeWindowIdentity::window() {
    return AppWindow(AppWindow::welcome).window();
}

void WelcomeWindowIdentity::setWindow(QWidget* window) {
    AppWindow(AppWindow::welcome).setWindow(window);
}

void WelcomeWindowIdentity::fitWindow() {
    QWidget* window = WelcomeWindowIdentity::window();
    if (!window)
        return;
    // A fixed size is how a window stops being resizable here; the height stays what it is.
    window->setFixedSize(contentWidth, window->height());
}

void WelcomeWindowIdentity::Marker::landed(QWidget* window) {
    setWindow(window);
    fitWindow();
}
