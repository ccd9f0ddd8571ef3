#include "info_windows/ReleaseNotesIdentity.h"

#include "app/AppWindow.h"

#include <QEvent>

QWidget* ReleaseNotesIdentity::window() {
    return AppWindow(AppWindow::whatsNew).window();
}

void ReleaseNotesIdentity::setWindow(QWidget* window) {
    AppWindow(AppWindow::whatsNew).setWindow(window);
}

ReleaseNotesIdentity::Marker::Marker(QWidget* view) : QObject(view) {
    view->installEventFilter(this);
}

bool ReleaseNotesIdentity::Marker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        setWindow(static_cast<QWidget*>(watched)->window());
    return false;
}
