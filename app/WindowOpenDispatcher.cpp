/*
 * Handles a window request in two stages: the request's object is decoded at once, and the
 * resulting kind is routed on a later scheduler turn. Most kinds only run their installed
 * operation, and nothing happens while that operation is empty. The Snippets kind also has a
 * fallback: a window that already exists is raised, and one is built when there is neither a
 * window nor an operation. A built window is entered in the shared registry, so later requests
 * find it there.
 */
#include "app/WindowOpenDispatcher.h"

#include "app/SceneWindows.h"
#include "platform/Scheduler.h"
#include "preferences/PreferencesModel.h"
#include "snippets_window/SettingsView.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "window_requests/WindowFront.h"
#include "window_requests/WindowRegistry.h"

#include <QCoreApplication>
#include <QScreen>
#include <QStyle>

WindowOpenDispatcher::WindowOpenDispatcher(WindowRequests& requests, Scheduler& scheduler, WindowFront& front,
                                           WindowRegistry& windows,
                                           std::function<QWidget*()> makeSnippetsWindow,
                                           std::function<void()> syncMenuIcon, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_front(front), m_windows(windows),
      m_makeSnippetsWindow(std::move(makeSnippetsWindow)), m_syncMenuIcon(std::move(syncMenuIcon)) {
    connect(&requests, &WindowRequests::openSettingsRequest, this, &WindowOpenDispatcher::openRequested);
}

// The QPointer reads null once the window has been destroyed elsewhere, and the delete then does
// nothing.
WindowOpenDispatcher::~WindowOpenDispatcher() {
    // Windows cannot outlive the application object; at process exit the system takes the last one.
    if (QCoreApplication::instance())
        delete m_recoveryWindow;
}

void WindowOpenDispatcher::openRequested(const WindowRequests::Object& object) {
    // A text counts only when it equals the raw value for preferences. Any other text, or an
    // object of another type, leaves the kind at snippets.
    const auto* text = std::get_if<QString>(&object);
    const bool preferencesFlag = text && *text == AppWindow(AppWindow::preferences).rawValue();
    const auto* window = std::get_if<AppWindow>(&object);
    const AppWindow kind = window ? *window : AppWindow(AppWindow::snippets);
    // The lambda captures decoded values, since the reference to the object may not outlive this
    // call, and a QPointer, since the router may be gone by the next turn.
    m_scheduler.after(0, [self = QPointer<WindowOpenDispatcher>(this), kind, preferencesFlag] {
        if (self)
            self->route(kind, preferencesFlag);
    });
}

// Runs a copy: the window it opens may install new operations while it runs.
void WindowOpenDispatcher::runInstalled(Operation operation) {
    if (operation)
        operation();
}

void WindowOpenDispatcher::route(AppWindow kind, bool preferencesFlag) {
    // The flag is tested beside the kind because a preferences request sent as text arrives here
    // with kind snippets.
    if (kind == AppWindow::preferences || preferencesFlag) {
        runInstalled(openPreferences);
        return;
    }
    switch (kind) {
    case AppWindow::snippets:
        // The installed operation runs only while no Snippets window exists, which avoids opening
        // a second one beside a registered or stand-alone window.
        if (!m_windows.window(AppWindow::snippets) && !m_recoveryWindow && openSnippets)
            runInstalled(openSnippets);
        else
            showSnippetsWindowLater();
        return;
    case AppWindow::help:
        runInstalled(openHelp);
        return;
    case AppWindow::welcome:
        runInstalled(openWelcome);
        return;
    case AppWindow::statistics:
        runInstalled(openStatistics);
        return;
    case AppWindow::about:
        runInstalled(openAbout);
        return;
    case AppWindow::whatsNew:
        runInstalled(openWhatsNew);
        return;
    case AppWindow::preferences:
        return;
    }
}

void WindowOpenDispatcher::showSnippetsWindowLater() {
    m_scheduler.after(0, [self = QPointer<WindowOpenDispatcher>(this)] {
        if (self)
            self->showSnippetsWindow();
    });
}

void WindowOpenDispatcher::showSnippetsWindow() {
    // Looked up again because a window may have been registered since the turn was scheduled.
    QWidget* window = m_windows.window(AppWindow::snippets);
    if (!window)
        window = m_recoveryWindow ? m_recoveryWindow.data() : buildRecoveryWindow();
    m_syncMenuIcon();
    m_front.bringToFront(window);
}

QWidget* WindowOpenDispatcher::buildRecoveryWindow() {
    QWidget* window = m_makeSnippetsWindow();
    m_windows.setWindow(AppWindow::snippets, window);
    m_recoveryWindow = window;
    const QSize frame = SettingsView::defaultWindowSize(*window);
    // Without a screen the window keeps its geometry. Otherwise it is centred in the available
    // area: 800 by 600 in 1920 by 1040 at the origin lands at 560, 220.
    if (const QScreen* screen = window->screen())
        window->setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame, screen->availableGeometry()));
    return window;
}
