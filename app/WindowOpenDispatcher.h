#pragma once

#include "window_requests/WindowRequests.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class Scheduler;
class WindowFront;
class WindowRegistry;

// The window router: answers every window request, one turn of the event loop later, by calling the opening
// operation that a SettingsOpener installed, or by showing the Snippets window itself, building a stand-alone
// one when no scene can open it.
class WindowOpenDispatcher : public QObject {
    Q_OBJECT
public:
    using Operation = std::function<void()>;

    // Observes `requests` for the life of the router. `makeSnippetsWindow` builds the Snippets window's frame
    // around its root view; `syncMenuIcon` brings the menu icon in line when the window is shown; `front`
    // brings it to the front. The Snippets window is the one `windows` know.
    WindowOpenDispatcher(WindowRequests& requests, Scheduler& scheduler, WindowFront& front,
                         WindowRegistry& windows, std::function<QWidget*()> makeSnippetsWindow,
                         std::function<void()> syncMenuIcon, QObject* parent = nullptr);
    ~WindowOpenDispatcher() override;

    // The router's entry: reads the request's object and routes it on the next turn.
    void openRequested(const WindowRequests::Object& object);
    // Shows (or builds) the Snippets window on the next turn and brings it to the front.
    void showSnippetsWindowLater();

    // The stand-alone Snippets window once built; kept for the rest of the run, also while closed.
    QWidget* recoveryWindow() const { return m_recoveryWindow; }

    // Installed by the most recently shown SettingsOpener; none before.
    Operation openSnippets;
    Operation openPreferences;
    Operation openStatistics;
    Operation openHelp;
    Operation openAbout;
    Operation openWhatsNew;
    Operation openWelcome;

private:
    static void runInstalled(Operation operation);
    void route(AppWindow kind, bool preferencesFlag);
    void showSnippetsWindow();
    QWidget* buildRecoveryWindow();

    Scheduler& m_scheduler;
    WindowFront& m_front;
    WindowRegistry& m_windows;
    std::function<QWidget*()> m_makeSnippetsWindow;
    std::function<void()> m_syncMenuIcon;
    QPointer<QWidget> m_recoveryWindow;
};
