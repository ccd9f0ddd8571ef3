/*
 * Wraps a root view edge to edge and runs the given callback after the base class has handled the
 * show event.
 */
#include "app/SceneWindow.h"

#include <QVBoxLayout>

SceneWindow::SceneWindow(QWidget* rootView, std::function<void(QWidget*)> onShown)
    : m_onShown(std::move(onShown)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rootView);
}

void SceneWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_onShown(this);
}
