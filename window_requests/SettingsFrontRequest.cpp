/*
 * Holds one expiring token that is spent by the first window to claim it or dropped by a timer,
 * whichever comes first.
 */
#include "window_requests/SettingsFrontRequest.h"

#include "window_requests/AppWindow.h"
#include "window_requests/WindowFront.h"

#include <QPointer>

SettingsFrontRequest::SettingsFrontRequest(WindowFront& front) : m_front(front) {}

void SettingsFrontRequest::request() {
    const QUuid id = QUuid::createUuid();
    m_token = Token{id, m_front.uptime() + AppWindow::frontRequestLifetime};
    // The timer carries its own id: with requests at 0 and 2 seconds, the timer firing at 3 leaves
    // the second token alone.
    m_front.schedule(AppWindow::frontRequestLifetime, [front = QPointer<WindowFront>(&m_front), id] {
        if (front)
            front->settingsRequest().clearIfCurrent(id);
    });
}

void SettingsFrontRequest::clearIfCurrent(const QUuid& id) {
    if (m_token && m_token->id == id)
        m_token.reset();
}

void SettingsFrontRequest::frontIfPending(QWidget* window) {
    if (!m_token)
        return;
    const Token token = *m_token;
    // One token fronts the settings window at most once.
    m_token.reset();
    // A late timer can leave an expired token behind, so the deadline is checked too.
    if (token.deadline > m_front.uptime())
        m_front.bringToFront(window);
}
