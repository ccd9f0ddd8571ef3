#include "info_windows/WelcomeWindowIdentity.h"

#include "app/AppWindow.h"

#include <QEvent>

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

WelcomeWindowIdentity::Marker::Marker(QWidget* view) : QObject(view) {
    view->installEventFilter(this);
}

bool WelcomeWindowIdentity::Marker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        setWindow(static_cast<QWidget*>(watched)->window());
        fitWindow();
    }
    return false;
}
