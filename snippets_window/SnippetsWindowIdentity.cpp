#include "snippets_window/SnippetsWindowIdentity.h"

#include "snippets_window/SnippetsWindowModel.h"

#include <QEvent>

SnippetsWindowIdentity::Marker::Marker(QWidget* view) : QObject(view) {
    view->installEventFilter(this);
}

bool SnippetsWindowIdentity::Marker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        QWidget* window = static_cast<QWidget*>(watched)->window();
        window->setObjectName(SnippetsWindowModel::windowIdentifier);
        SnippetsWindowModel::setWindow(window);
    }
    return false;
}
