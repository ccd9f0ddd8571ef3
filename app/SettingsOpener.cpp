/*
 * Binds the dispatcher's opening operations to one open-window action and offers Welcome at most
 * once per launch. Each `appear()` overwrites all seven operations, so the opener shown last
 * decides how windows open. The launch check is kept in the shared WelcomeWindowModel, which is
 * why several openers together still make one offer.
 */
#include "app/SettingsOpener.h"

#include "app/WindowOpenDispatcher.h"
#include "info_windows/WelcomeView.h"
#include "info_windows/WelcomeWindowModel.h"
#include "settings_window/OneWindowModel.h"
#include "window_requests/AppWindow.h"
#include "window_requests/WindowFront.h"
#include "window_requests/WindowRegistry.h"

#include <QFile>
#include <QPointer>

namespace {
const QString menuBarIconPath = QStringLiteral(":/MenuBarIcon.png");
}

SettingsOpener::SettingsOpener(OpenWindowAction openWindow, WindowOpenDispatcher& dispatcher,
                               WelcomeWindowModel& welcome, OneWindowModel& settings, WindowFront& front,
                               const WindowRegistry& windows, QObject* parent)
    : QObject(parent), openWindow(std::move(openWindow)), m_dispatcher(dispatcher), m_welcome(welcome),
      m_settings(settings), m_front(front), m_windows(windows) {}

QIcon SettingsOpener::menuBarIcon() {
    if (!QFile::exists(menuBarIconPath))
        return QIcon::fromTheme(QStringLiteral("input-keyboard"));
    // Dark with a light outline, so it reads on light and dark panels alike: tray hosts do not recolour it.
    return QIcon(menuBarIconPath);
}

void SettingsOpener::appear() {
    offerWelcome();
    install();
}

void SettingsOpener::offerWelcome() {
    if (m_welcome.checkedLaunch)
        return;
    // Set before the seen check, so a later opener skips both the check and the offer.
    m_welcome.checkedLaunch = true;
    if (m_welcome.readSeen())
        return;
    // openWelcome calls the action directly, so the front request is recorded here, before the
    // window's show callback looks for it.
    m_front.frontDeadlines()[AppWindow::welcome] = m_front.uptime() + AppWindow::frontRequestLifetime;
    // On the next turn: a window offers Welcome from its show event, before the window system has it, and
    // Welcome must come after it to keep the keyboard.
    m_front.schedule(0, [self = QPointer<SettingsOpener>(this)] {
        if (self)
            self->openWelcome();
    });
}

void SettingsOpener::openWelcome() {
    openWindow(AppWindow(AppWindow::welcome).sceneIdentifier());
    QWidget* window = m_windows.window(AppWindow::welcome);
    if (window)
        m_front.frontIfPending(window, AppWindow::welcome);
    WelcomeView::fitWindow(window);
    m_welcome.startPolling();
}

// The operations hold a copy of the action and pointers to the models, not the opener, so they
// keep working after the window that owns this opener has closed.
void SettingsOpener::install() {
    const auto operation = [open = openWindow, welcome = &m_welcome, settings = &m_settings, front = &m_front,
                            windows = &m_windows](AppWindow kind) {
        return [open, welcome, settings, front, windows, kind] {
            // The pane is chosen before the window opens, so a settings window comes up on the
            // right one.
            settings->select(kind);
            front->open(kind, [&open, kind] { open(kind.sceneIdentifier()); });
            if (kind == AppWindow::welcome) {
                WelcomeView::fitWindow(windows->window(AppWindow::welcome));
                welcome->startPolling();
            }
        };
    };
    m_dispatcher.openSnippets = operation(AppWindow::snippets);
    m_dispatcher.openPreferences = operation(AppWindow::preferences);
    m_dispatcher.openAbout = operation(AppWindow::about);
    m_dispatcher.openWhatsNew = operation(AppWindow::whatsNew);
    m_dispatcher.openStatistics = operation(AppWindow::statistics);
    m_dispatcher.openHelp = operation(AppWindow::help);
    m_dispatcher.openWelcome = operation(AppWindow::welcome);
}
