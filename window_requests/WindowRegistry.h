#pragma once

#include "window_requests/AppWindow.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

// The open window of each kind, kept weakly: a reference clears itself when its window is freed. The four
// settings kinds share the settings window's reference. The composition root owns the one the program uses
// and hands it to whatever looks a window up.
class WindowRegistry {
public:
    WindowRegistry() = default;
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    // The existing window of this kind; null when none exists.
    QWidget* window(AppWindow kind) const;
    void setWindow(AppWindow kind, QWidget* window);

private:
    // By scene identifier.
    QHash<QString, QPointer<QWidget>> m_windows;
};
