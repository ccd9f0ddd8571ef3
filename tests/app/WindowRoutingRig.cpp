#include "tests/app/WindowRoutingRig.h"

#include "platform/RootInstance.h"
#include "window_requests/AppWindow.h"
#include "window_requests/SettingsFrontRequest.h"
#include "window_requests/WindowFront.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

WindowRoutingRig::WindowRoutingRig()
    : scenes(dispatcher, {snippetsModel, board, settings, welcome, preferences}),
      m_windowsBefore(QApplication::topLevelWidgets()) {
    RootInstance<OneWindowModel>::set(&settings);
    welcome.readSeen = [] { return true; };
    AppWindow::frontDeadlines().clear();
    if (const auto& token = SettingsFrontRequest::token())
        SettingsFrontRequest::clearIfCurrent(token->id);
    WindowFront& front = WindowFront::shared();
    front.cancel();
    front.activate = [this] { ++activations; };
    front.isKeyAndActive = [this](QWidget* window) { return window == keyWindow; };
    front.schedule = [this](double delay, std::function<void()> work) {
        clock.after(delay, std::move(work));
    };
    front.uptime = [this] { return clock.uptime(); };
}

WindowRoutingRig::~WindowRoutingRig() {
    WindowFront& front = WindowFront::shared();
    front.cancel();
    front.schedule = [](double, std::function<void()>) {};
    front.uptime = [] { return 0.0; };
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!m_windowsBefore.contains(window))
            delete window;
    }
    RootInstance<OneWindowModel>::clear(&settings);
}

void WindowRoutingRig::runDue() {
    advance(0);
}

void WindowRoutingRig::advance(double seconds) {
    clock.advance(seconds);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WindowRoutingRig::takeFrontRequest() {
    WindowFront& front = WindowFront::shared();
    const bool requested = front.request().has_value();
    front.cancel();
    return requested;
}
