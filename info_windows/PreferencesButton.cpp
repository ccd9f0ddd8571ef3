/*
 * Shows a labelled gear button and posts a "preferences" request on each click. The request object
 * is held by reference, so it must outlive the button.
 */
#include "info_windows/PreferencesButton.h"

#include "platform/ui/SystemSymbols.h"
#include "window_requests/WindowRequests.h"

PreferencesButton::PreferencesButton(WindowRequests& requests, QWidget* parent)
    : QToolButton(parent), m_requests(requests) {
    setText(QStringLiteral("Settings…"));
    // The image takes the text colour and pixel ratio current at construction.
    setIcon(SystemSymbols::image(QStringLiteral("gearshape"), QSize(16, 16),
                                 palette().color(QPalette::ButtonText), devicePixelRatioF()));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, &PreferencesButton::open);
}

void PreferencesButton::open() {
    m_requests.post(QStringLiteral("preferences"));
}
