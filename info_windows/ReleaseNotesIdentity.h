#pragma once

#include "window_requests/WindowMarker.h"

#include <QWidget>

// Keeps the process-wide weak reference to the What's New window.
class ReleaseNotesIdentity {
public:
    // The What's New window while it exists; null otherwise.
    static QWidget* window();
    static void setWindow(QWidget* window);

    // Watches the What's New root view; each time it is shown in a window, that window becomes `window()`.
    class Marker : public WindowMarker {
    public:
        using WindowMarker::WindowMarker;

    protected:
        void landed(QWidget* window) override;
    };
};
