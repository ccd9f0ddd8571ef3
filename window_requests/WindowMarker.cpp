/*
 * Watches a view for Show events and records the window that hosts it at that moment, so a view
 * moved to another window registers the new one.
 */
#include "window_requests/WindowMarker.h"

#include <QEvent>

WindowMarker::WindowMarker(QWidget* view, WindowRegistry& registry, AppWindow kind,
                           std::function<void(QWidget* window)> landed)
    : QObject(view), m_registry(registry), m_kind(kind), m_landed(std::move(landed)) {
    view->installEventFilter(this);
}

bool WindowMarker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show)
        mark(static_cast<QWidget*>(watched)->window());
    return false;
}

void WindowMarker::mark(QWidget* window) const {
    if (m_kind == AppWindow::snippets || m_kind == AppWindow::preferences)
        window->setObjectName(m_kind.sceneIdentifier());
    // Registered before the callback, which can therefore already look the window up.
    m_registry.setWindow(m_kind, window);
    if (m_landed)
        m_landed(window);
}
