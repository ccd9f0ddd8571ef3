#include "info_windows/OneWindowIdentity.h"

#include <QEvent>
#include <QPointer>

namespace {
QPointer<QWidget>& settingsWindow() {
    static QPointer<QWidget> window;
    return window;
}
} // namespace

QWidget* OneWindowIdentity::window() {
    return settingsWindow();
}

void OneWindowIdentity::setWindow(QWidget* window) {
    settingsWindow() = window;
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
