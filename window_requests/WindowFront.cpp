/*
 * Fronts a window at once and again after short delays, with one request in progress at a time.
 * open() records a deadline or settings token, and frontIfPending() turns it into bringToFront(),
 * whose id ties the scheduled retries to their request. The request ends with its last retry, an
 * accepted close, the window's destruction or a newer request.
 */
#include "window_requests/WindowFront.h"

#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

WindowFront::WindowFront(Scheduler& scheduler, const WindowRegistry& windows, QObject* parent)
    : QObject(parent),
      // On X11 the program comes forward with its window (activateWindow below); there is no separate
      // application activation.
      activate([] {}), isKeyAndActive([](QWidget* window) {
          return window->isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive;
      }),
      schedule([&scheduler](double delay, std::function<void()> work) {
          scheduler.after(delay, std::move(work));
      }),
      uptime([&scheduler] { return scheduler.uptime(); }), m_windows(windows) {
    // The close of the requested window is watched here, without touching the window's own filters.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

WindowFront::~WindowFront() {
    cancel();
}

void WindowFront::bringToFront(QWidget* window) {
    if (!window)
        return;
    cancel();
    // Retries already scheduled cannot be withdrawn; the fresh id makes those of an earlier
    // request do nothing.
    const QUuid requestID = QUuid::createUuid();
    m_request = requestID;
    m_closeObserved = window;
    m_closeAsked = false;
    activate();
    orderFront(window);
    const QPointer<WindowFront> self(this);
    const QPointer<QWidget> target(window);
    for (double delay : retryDelays) {
        // Both delays count from now, so the checks run at 0.1 and 0.35 seconds, not one after the
        // other.
        schedule(delay, [self, requestID, target, delay] {
            if (self)
                self->retry(requestID, target, delay);
        });
    }
}

void WindowFront::frontIfPending(QWidget* window, AppWindow kind) {
    if (kind.isSettingsPane()) {
        m_settingsRequest.frontIfPending(window);
        return;
    }
    // The deadline is not consumed, so a window shown again within the three seconds is fronted
    // again.
    const auto deadline = m_frontDeadlines.find(kind);
    if (deadline != m_frontDeadlines.end() && deadline->second > uptime())
        bringToFront(window);
}

// The request is recorded before openScene() runs, so a window that comes up during that call
// already finds it. If that window spent the settings token, the later check does nothing.
void WindowFront::open(AppWindow kind, const std::function<void()>& openScene) {
    if (kind.isSettingsPane())
        m_settingsRequest.request();
    else
        m_frontDeadlines[kind] = uptime() + AppWindow::frontRequestLifetime;
    openScene();
    if (QWidget* existing = m_windows.window(kind))
        frontIfPending(existing, kind);
}

void WindowFront::cancel() {
    m_request.reset();
    m_closeObserved.clear();
    m_closeAsked = false;
}

void WindowFront::orderFront(QWidget* window) {
    // Clears only the minimized bit, so a maximized window comes back maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowFront::retry(const QUuid& requestID, const QPointer<QWidget>& window, double delay) {
    if (m_request != requestID)
        return;
    if (!window) {
        cancel();
        return;
    }
    if (!isKeyAndActive(window)) {
        activate();
        orderFront(window);
    }
    // The exact comparison holds because delay is a copy from the same array. The id is checked
    // again because fronting may run handlers that start another request.
    if (delay == retryDelays.back() && m_request == requestID)
        cancel();
}

bool WindowFront::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the application, so events of other objects arrive here too.
    if (!m_closeObserved || watched != m_closeObserved.data())
        return false;
    // A close that a close guard refuses leaves the window up: only the hide that follows an accepted
    // close ends the request.
    switch (event->type()) {
    case QEvent::Close:
        m_closeAsked = true;
        break;
    case QEvent::Show:
        m_closeAsked = false;
        break;
    case QEvent::Hide:
        // A spontaneous hide comes from the window system, not from a close.
        if (m_closeAsked && !event->spontaneous())
            cancel();
        break;
    default:
        break;
    }
    return false;
}
