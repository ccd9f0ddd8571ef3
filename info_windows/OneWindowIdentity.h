#pragma once

#include "window_requests/WindowMarker.h"

#include <QString>
#include <QWidget>

// Tags the settings window and keeps the process-wide weak reference to it.
class OneWindowIdentity {
public:
    static inline const QString windowIdentifier = QStringLiteral("preferences");

    // The settings window while it exists; null otherwise.
    static QWidget* window();
    static void setWindow(QWidget* window);

    // Watches the settings window's root view; each time it is shown in a window, that window gets the
    // identifier "preferences" and becomes `window()`.
    class Marker : public WindowMarker {
    public:
        using WindowMarker::WindowMarker;

    protected:
        void landed(QWidget* window) override;
    };
};
