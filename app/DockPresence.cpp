/*
 * Turns window and application events into a regular or accessory activation policy. An event
 * filter on the application schedules update(), which reads the window states through the
 * replaceable `windows` callback and calls `setPolicy` only when the outcome differs from
 * m_policy. The default callback picks the windows out of Qt's top-level widgets by object name or
 * registry entry. Events count only after start(), but update() can also be called directly.
 */
#include "app/DockPresence.h"

#include "platform/Scheduler.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "window_requests/WindowRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>

DockPresence::DockPresence(Scheduler& scheduler, const WindowRegistry& windows, QObject* parent)
    : QObject(parent),
      // No Dock on Linux desktops: the program has no activation policy to set.
      setPolicy([](ActivationPolicy) {}), windows([this] {
          QList<WindowState> states;
          for (const QWidget* window : trackedWindows())
              states.append(state(window));
          return states;
      }),
      // Linux desktops cannot hide a whole application.
      isHidden([] { return false; }), m_scheduler(scheduler), m_windows(windows) {}

void DockPresence::start() {
    if (m_started)
        return;
    m_started = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void DockPresence::update(bool force) {
    if (!force && isHidden())
        return;
    const QList<WindowState> states = windows();
    const bool anyShown = std::any_of(states.begin(), states.end(), [](const WindowState& windowState) {
        return windowState.visible || windowState.miniaturized;
    });
    // One minimised window, {false, true}, is enough for regular; an empty list gives accessory.
    const ActivationPolicy wanted = anyShown ? ActivationPolicy::regular : ActivationPolicy::accessory;
    if (wanted == m_policy)
        return;
    // Stored before the call, so an update() set off from within setPolicy with the same windows
    // ends at the comparison above.
    m_policy = wanted;
    setPolicy(wanted);
}

QList<QWidget*> DockPresence::knownWindows() const {
    QList<QWidget*> known;
    for (QWidget* window : {m_windows.window(AppWindow::snippets), m_windows.window(AppWindow::preferences),
                            m_windows.window(AppWindow::welcome), m_windows.window(AppWindow::whatsNew)}) {
        if (window)
            known.append(window);
    }
    return known;
}

QList<QWidget*> DockPresence::applicationWindows() {
    // In the order their platform windows were made; windows never shown have none and come last.
    const QWindowList order = QGuiApplication::allWindows();
    // With three platform windows, the one at index 1 ranks 1, and a widget with no handle ranks
    // 3, behind them all. The stable sort keeps such ties in Qt's order.
    const auto rank = [&order](const QWidget* window) {
        const QWindow* handle = window->windowHandle();
        const qsizetype index = handle ? order.indexOf(handle) : -1;
        return index < 0 ? order.size() : index;
    };
    QList<QWidget*> windows = QApplication::topLevelWidgets();
    std::stable_sort(windows.begin(), windows.end(),
                     [&rank](const QWidget* a, const QWidget* b) { return rank(a) < rank(b); });
    return windows;
}

QList<QWidget*> DockPresence::trackedWindows(const QList<QWidget*>& windows) const {
    const QList<QWidget*> known = knownWindows();
    QList<QWidget*> tracked;
    for (QWidget* window : windows) {
        const QString identifier = window->objectName();
        const bool isTracked = identifier == SnippetsWindowModel::windowIdentifier ||
                               identifier == AppWindow(AppWindow::preferences).sceneIdentifier() ||
                               known.contains(window);
        if (isTracked && !tracked.contains(window))
            tracked.append(window);
    }
    return tracked;
}

DockPresence::WindowState DockPresence::state(const QWidget* window) {
    // Qt counts a minimised window as visible, so the two flags are split here and never both set;
    // a hidden window gives neither.
    const bool shown = window->isVisible();
    return {shown && !window->isMinimized(), shown && window->isMinimized()};
}

bool DockPresence::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::Close:
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        // The filter sees the events of every object in the program, so child widgets and
        // non-widgets are dropped before they schedule anything.
        if (!watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        break;
    case QEvent::ApplicationStateChange:
        break;
    default:
        return false;
    }
    // Answered one turn later, when a closing window has already left the screen.
    m_scheduler.after(0, [self = QPointer<DockPresence>(this)] {
        if (self)
            self->update(false);
    });
    // The filter only observes; returning false lets the event go on to its receiver.
    return false;
}
