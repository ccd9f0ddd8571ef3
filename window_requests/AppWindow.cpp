#include "window_requests/AppWindow.h"

#include "window_requests/SettingsFrontRequest.h"
#include "window_requests/WindowFront.h"

#include <QHash>
#include <QPointer>

namespace {
// The weak references to the scene windows, by scene identifier.
QHash<QString, QPointer<QWidget>>& sceneWindows() {
    static QHash<QString, QPointer<QWidget>> windows;
    return windows;
}
} // namespace

std::optional<AppWindow> AppWindow::fromRawValue(const QString& rawValue) {
    for (Kind kind : allCases) {
        if (AppWindow(kind).rawValue() == rawValue)
            return AppWindow(kind);
    }
    return std::nullopt;
}

QString AppWindow::rawValue() const {
    switch (m_kind) {
    case snippets:
        return QStringLiteral("snippets");
    case help:
        return QStringLiteral("help");
    case welcome:
        return QStringLiteral("welcome");
    case statistics:
        return QStringLiteral("statistics");
    case preferences:
        return QStringLiteral("preferences");
    case about:
        return QStringLiteral("about");
    case whatsNew:
        return QStringLiteral("whatsNew");
    }
    return {};
}

QString AppWindow::sceneIdentifier() const {
    return isSettingsPane() ? AppWindow(preferences).rawValue() : rawValue();
}

bool AppWindow::isSettingsPane() const {
    return m_kind == help || m_kind == statistics || m_kind == preferences || m_kind == about;
}

QWidget* AppWindow::window() const {
    return sceneWindows().value(sceneIdentifier());
}

void AppWindow::setWindow(QWidget* window) const {
    sceneWindows().insert(sceneIdentifier(), window);
}

std::map<AppWindow::Kind, double>& AppWindow::frontDeadlines() {
    static std::map<Kind, double> deadlines;
    return deadlines;
}

void AppWindow::frontIfPending(QWidget* window, AppWindow kind) {
    if (kind.isSettingsPane()) {
        SettingsFrontRequest::frontIfPending(window);
        return;
    }
    WindowFront& front = WindowFront::shared();
    const auto deadline = frontDeadlines().find(kind);
    if (deadline != frontDeadlines().end() && deadline->second > front.uptime())
        front.bringToFront(window);
}

void AppWindow::open(AppWindow kind, const std::function<void()>& openScene) {
    if (kind.isSettingsPane())
        SettingsFrontRequest::request();
    else
        frontDeadlines()[kind] = WindowFront::shared().uptime() + frontRequestLifetime;
    openScene();
    if (QWidget* existing = kind.window())
        frontIfPending(existing, kind);
}
