#include "info_windows/OneWindowIdentity.h"

#include "app/AppWindow.h"

#include <QEvent>

QWidget* OneWindowIdentity::window() {
    return AppWindow(AppWindow::preferences).window();
}

void OneWindowIdentity::setWindow(QWidget* window) {
    AppWindow(AppWindow::preferences).setWindow(window);
}

OneWindowIdentity::Marker::Marker(QWidget* view) : QObject(view) {
    view->installEventFilter(this);
}

bool OneWindowIdentity::Marker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        QWidget* window = static_cast<QWidget*>(watched)->window();
        window->setObjectName(windowIdentifier);
        setWindow(window);
    }
    return false;
}
