#pragma once

#include "window_requests/WindowMarker.h"

#include <QWidget>

// Tags the window that hosts the Snippets window's root view and keeps the model's weak reference to it.
class SnippetsWindowIdentity {
public:
    // Watches the root view; each time the view is shown in a window, that window gets the identifier
    // "snippets" and becomes `SnippetsWindowModel::window()`.
    class Marker : public WindowMarker {
    public:
        using WindowMarker::WindowMarker;

    protected:
        void landed(QWidget* window) override;
    };
};
