/*
 * Ties each window kind to its name, its settings pane and its live widget, and brings a window to
 * the front when it is opened. Help, statistics, preferences and about share one settings window,
 * so they share a scene identifier and a widget and differ in the pane selected. `open` notes a
 * front request before it runs `openScene`, and `frontIfPending` raises the window while that
 * request is still current.
 */
#include "app/AppWindow.h"

#include "app/SettingsFrontRequest.h"
#include "app/WindowFront.h"
#include "info_windows/OneWindowIdentity.h"
#include "info_windows/OneWindowModel.h"
#include "info_windows/ReleaseNotesIdentity.h"
#include "info_windows/WelcomeWindowIdentity.h"
#include "snippets_window/SnippetsWindowModel.h"

// Compares with the `rawValue` of each kind, so the names are spelled in one switch only; a text
// that matches none gives nullopt.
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

std::optional<SettingsPane> AppWindow::settingsPane() const {
    switch (m_kind) {
    case help:
        return SettingsPane::help;
    case statistics:
        return SettingsPane::statistics;
    case preferences:
        return SettingsPane::general;
    case about:
        return SettingsPane::about;
    case snippets:
    case welcome:
    case whatsNew:
        return std::nullopt;
    }
    return std::nullopt;
}

QWidget* AppWindow::window() const {
    switch (m_kind) {
    case snippets:
        return SnippetsWindowModel::window();
    case welcome:
        return WelcomeWindowIdentity::window();
    case whatsNew:
        return ReleaseNotesIdentity::window();
    case help:
    case statistics:
    case preferences:
    case about:
        return OneWindowIdentity::window();
    }
    return nullptr;
}

// One deadline per kind, as an uptime, shared by all callers; a new request for a kind replaces
// its earlier one.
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
    if (const auto pane = kind.settingsPane())
        OneWindowModel::shared().setSelectedPane(*pane);
    // Noted before `openScene`, so that a window which appears during that call already finds its
    // request.
    if (kind.isSettingsPane())
        SettingsFrontRequest::request();
    else
        frontDeadlines()[kind] = WindowFront::shared().uptime() + frontRequestLifetime;
    openScene();
    // A window that does not exist yet is not raised here; it must be passed to `frontIfPending`
    // before the deadline.
    if (QWidget* existing = kind.window())
        frontIfPending(existing, kind);
}
