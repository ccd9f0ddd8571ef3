#pragma once

#include "window_requests/AppWindow.h"
#include "window_requests/SettingsFrontRequest.h"
#include "window_requests/WindowRegistry.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>

class Scheduler;

// Brings a window to the front and key, and checks twice shortly afterwards that it stayed there: a program
// that is not active when the user asks it for a window may otherwise open it behind the others. It also
// keeps the requests to front a window that has yet to come up. The composition root builds the one the
// program uses.
class WindowFront : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<double, 2> retryDelays{0.1, 0.35};

    // Live operations on `scheduler`, which also gives the uptime clock of the front requests; `windows` are
    // the windows that exist.
    WindowFront(Scheduler& scheduler, const WindowRegistry& windows, QObject* parent = nullptr);
    ~WindowFront() override;

    void bringToFront(QWidget* window);
    // Forgets the request in progress and stops watching its window close.
    void cancel();

    const std::optional<QUuid>& request() const { return m_request; }
    // The window whose closing ends the request in progress; null when idle.
    QWidget* closeObserver() const { return m_closeObserved; }

    // Replaceable operations.
    std::function<void()> activate;
    std::function<bool(QWidget*)> isKeyAndActive;
    std::function<void(double, std::function<void()>)> schedule;
    // Seconds of system uptime, the clock of every front deadline.
    std::function<double()> uptime;

    // When a window of the kinds with windows of their own was last asked for, plus the lifetime, in seconds
    // of system uptime. Entries are overwritten, never removed; a passed deadline no longer counts.
    std::map<AppWindow::Kind, double>& frontDeadlines() { return m_frontDeadlines; }
    SettingsFrontRequest& settingsRequest() { return m_settingsRequest; }
    // The check a window runs when it comes up: the settings window consumes the pending settings front
    // request; the others are fronted while their kind's deadline lies ahead.
    void frontIfPending(QWidget* window, AppWindow kind);
    // Records the front request, opens the scene with `openScene` and fronts the kind's window if it already
    // exists. The caller has chosen the settings pane before (OneWindowModel::select).
    void open(AppWindow kind, const std::function<void()>& openScene);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void orderFront(QWidget* window);
    void retry(const QUuid& requestID, const QPointer<QWidget>& window, double delay);

    const WindowRegistry& m_windows;
    std::optional<QUuid> m_request;
    QPointer<QWidget> m_closeObserved;
    bool m_closeAsked = false;
    std::map<AppWindow::Kind, double> m_frontDeadlines;
    SettingsFrontRequest m_settingsRequest{*this};
};
