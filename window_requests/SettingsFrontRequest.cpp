#include "window_requests/SettingsFrontRequest.h"

#include "window_requests/AppWindow.h"
#include "window_requests/WindowFront.h"

namespace {
std::optional<SettingsFrontRequest::Token>& pendingToken() {
    static std::optional<SettingsFrontRequest::Token> token;
    return token;
}
} // namespace

const std::optional<SettingsFrontRequest::Token>& SettingsFrontRequest::token() {
    return pendingToken();
}

void SettingsFrontRequest::request() {
    WindowFront& front = WindowFront::shared();
    const QUuid id = QUuid::createUuid();
    pendingToken() = Token{id, front.uptime() + AppWindow::frontRequestLifetime};
    front.schedule(AppWindow::frontRequestLifetime, [id] { clearIfCurrent(id); });
}

void SettingsFrontRequest::clearIfCurrent(const QUuid& id) {
    if (pendingToken() && pendingToken()->id == id)
        pendingToken().reset();
}

void SettingsFrontRequest::frontIfPending(QWidget* window) {
    if (!pendingToken())
        return;
    const Token token = *pendingToken();
    // One token fronts the settings window at most once.
    pendingToken().reset();
    WindowFront& front = WindowFront::shared();
    if (token.deadline > front.uptime())
        front.bringToFront(window);
}
