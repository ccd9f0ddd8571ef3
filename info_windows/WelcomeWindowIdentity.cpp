#include "info_windows/WelcomeWindowIdentity.h"

#include <QEvent>
#include <QPointer>

namespace {
QPointer<QWidget>& welcomeWindow() {
    static QPointer<QWidget> window;
    return window;
}
} // namespace

QWidget* WelcomeWindowIdentity::window() {
    return welcomeWindow();
}

void WelcomeWindowIdentity::setWindow(QWidget* window) {
    welcomeWindow() = window;
}

void WelcomeWindowIdentity::fitWindow() {
    QWidget* window = welcomeWindow();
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
