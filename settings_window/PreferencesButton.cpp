/*
 * A click posts a request for the settings window and does nothing more; opening it is left to
 * whoever handles the request, and the requests object must outlive the button.
 */
#include "settings_window/PreferencesButton.h"

#include "platform/ui/SystemSymbols.h"
#include "window_requests/WindowRequests.h"

PreferencesButton::PreferencesButton(WindowRequests& requests, QWidget* parent)
    : QToolButton(parent), m_requests(requests) {
    setText(QStringLiteral("Settings…"));
    setIconSize(QSize(16, 16));
    setIcon(SystemSymbols::icon(QStringLiteral("gearshape")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, &PreferencesButton::open);
}

void PreferencesButton::open() {
    m_requests.post(QStringLiteral("preferences"));
}
