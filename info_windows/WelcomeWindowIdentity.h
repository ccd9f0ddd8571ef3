#pragma once

#include "window_requests/WindowMarker.h"

#include <QWidget>

// Keeps the process-wide weak reference to the Welcome window and fixes its width.
class WelcomeWindowIdentity {
public:
    static constexpr int contentWidth = 500;

    // The Welcome window while it exists; null otherwise.
    static QWidget* window();
    static void setWindow(QWidget* window);
    // Fixes the Welcome window's width at 500 (its height stays free); nothing without a Welcome window.
    static void fitWindow();

    // Watches the Welcome root view; each time it is shown in a window, that window becomes `window()` and
    // is fitted.
    class Marker : public WindowMarker {
    public:
        using WindowMarker::WindowMarker;

    protected:
        void landed(QWidget* window) override;
    };
};
