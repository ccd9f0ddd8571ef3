#pragma once

#include "window_requests/AppWindow.h"
#include "window_requests/WindowRegistry.h"

#include <QObject>
#include <QWidget>
#include <functional>

// An invisible marker in a scene window's root view: each time the view is shown, the window that hosts it
// becomes the window of its kind in `registry`. The Snippets and settings windows also take their
// scene identifier as their name, by which the Dock rule knows them.
class WindowMarker : public QObject {
public:
    // `landed` runs after that with the window, e.g. to fit it.
    WindowMarker(QWidget* view, WindowRegistry& registry, AppWindow kind,
                 std::function<void(QWidget* window)> landed = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mark(QWidget* window) const;

    WindowRegistry& m_registry;
    AppWindow m_kind;
    std::function<void(QWidget* window)> m_landed;
};
