/*
 * Keys windows by scene identifier, so setting one settings kind replaces the entry for all four.
 */
#include "window_requests/WindowRegistry.h"

QWidget* WindowRegistry::window(AppWindow kind) const {
    return m_windows.value(kind.sceneIdentifier());
}

void WindowRegistry::setWindow(AppWindow kind, QWidget* window) {
    m_windows.insert(kind.sceneIdentifier(), window);
}
