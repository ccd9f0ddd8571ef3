#include "info_windows/ReleaseNotesIdentity.h"

#include <QEvent>
#include <QPointer>

namespace {
QPointer<QWidget>& whatsNewWindow() {
    static QPointer<QWidget> window;
    return window;
}
} // namespace

QWidget* ReleaseNotesIdentity::window() {
    return whatsNewWindow();
}

void ReleaseNotesIdentity::setWindow(QWidget* window) {
    whatsNewWindow() = window;
}

ReleaseNotesIdentity::Marker::Marker(QWidget* view) : QObject(view) {
    view->installEventFilter(this);
}

bool ReleaseNotesIdentity::Marker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        setWindow(static_cast<QWidget*>(watched)->window());
    return false;
}
