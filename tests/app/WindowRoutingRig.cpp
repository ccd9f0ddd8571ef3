/*
 * Builds the window router with its scenes for a test and removes the windows the test leaves
 * behind. The constructor records the top-level widgets that already exist, and the destructor
 * deletes those that have come since. In between, a test moves time on through advance or runDue.
 */
#include "tests/app/WindowRoutingRig.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

WindowRoutingRig::WindowRoutingRig()
    : scenes(dispatcher, front, windows,
             {snippetsModel, board, settings, welcome, preferences, requests,
              [](QWidget* parent, std::function<void(int, int)>, std::function<void(RecordingEndReason)>) {
                  return new QWidget(parent);
              },
              hotKeys, announcer, updater}),
      m_windowsBefore(QApplication::topLevelWidgets()) {
    welcome.readSeen = [] { return true; };
    snippetsModel.window = [this] { return windows.window(AppWindow::snippets); };
    front.activate = [this] { ++activations; };
    front.isKeyAndActive = [this](QWidget* window) { return window == keyWindow; };
}

WindowRoutingRig::~WindowRoutingRig() {
    front.cancel();
    // Menus of a window's menu bar are top-level widgets too and go with their window.
    QList<QPointer<QWidget>> made;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!m_windowsBefore.contains(window))
            made.append(window);
    }
    // Deleting one window can destroy others in the list; their QPointer is then null, and
    // deleting null does nothing.
    for (const QPointer<QWidget>& window : made)
        delete window.data();
}

void WindowRoutingRig::runDue() {
    advance(0);
}

void WindowRoutingRig::advance(double seconds) {
    clock.advance(seconds);
    // Widgets released with deleteLater wait for this event, which no event loop delivers here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WindowRoutingRig::takeFrontRequest() {
    const bool requested = front.request().has_value();
    front.cancel();
    return requested;
}
