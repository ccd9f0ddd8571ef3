/*
 * Routes one URL scheme to a slot through QDesktopServices while the handler exists, and turns
 * each link into a request for the help window.
 */
#include "app/HelpLinkHandler.h"

#include "info_windows/HelpWindowModel.h"
#include "window_requests/AppWindow.h"
#include "window_requests/WindowRequests.h"

#include <QDesktopServices>

HelpLinkHandler::HelpLinkHandler(WindowRequests& requests, HelpWindowModel& help, QObject* parent)
    : QObject(parent), m_requests(requests), m_help(help) {
    QDesktopServices::setUrlHandler(scheme, this, "open");
}

HelpLinkHandler::~HelpLinkHandler() {
    QDesktopServices::unsetUrlHandler(scheme);
}

void HelpLinkHandler::open(const QUrl&) {
    // Set before the request is posted, so the topic is already chosen when the request is
    // handled.
    m_help.setSelectedTopic(HelpTopic::troubleshooting);
    m_requests.post(AppWindow(AppWindow::help));
}
