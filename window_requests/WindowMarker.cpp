#include "window_requests/WindowMarker.h"

#include <QEvent>

WindowMarker::WindowMarker(QWidget* view) : QObject(view) {
    view->installEventFilter(this);
}

bool WindowMarker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        landed(static_cast<QWidget*>(watched)->window());
    return false;
}
