#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>

// A kind of window the program can be asked for. Help, statistics, preferences and about are panes of the one
// settings window; the other three kinds are windows of their own.
class AppWindow {
public:
    enum Kind { snippets, help, welcome, statistics, preferences, about, whatsNew };
    static constexpr std::array<Kind, 7> allCases{snippets,    help,  welcome, statistics,
                                                  preferences, about, whatsNew};
    // How long a request to front a window that has yet to come up stays in force.
    static constexpr double frontRequestLifetime = 3.0;

    constexpr AppWindow(Kind kind) : m_kind(kind) {}
    constexpr operator Kind() const { return m_kind; }

    // Exactly the seven raw values ("snippets", "help", ...); nothing for any other text.
    static std::optional<AppWindow> fromRawValue(const QString& rawValue);
    QString rawValue() const;
    // The scene whose window stands for this kind: "preferences" for the four settings panes.
    QString sceneIdentifier() const;
    bool isSettingsPane() const;
    // The existing window of this kind, through the weak reference its window keeps; null when none exists.
    // The four settings kinds share the settings window's reference.
    QWidget* window() const;
    // Kept weakly: the reference clears itself when the window is freed.
    void setWindow(QWidget* window) const;

    // When a window of the kinds with windows of their own was last asked for, plus the lifetime, in seconds
    // of system uptime. Entries are overwritten, never removed; a passed deadline no longer counts.
    static std::map<Kind, double>& frontDeadlines();
    // The check a window runs when it comes up: the settings window consumes the pending settings front
    // request; the others are fronted while their kind's deadline lies ahead.
    static void frontIfPending(QWidget* window, AppWindow kind);
    // Records the front request, opens the scene with `openScene` and fronts the kind's window if it already
    // exists. The caller has chosen the settings pane before (OneWindowModel::select).
    static void open(AppWindow kind, const std::function<void()>& openScene);

private:
    Kind m_kind;
};
