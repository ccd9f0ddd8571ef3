#include "app/HelpLinkHandler.h"

#include "window_requests/AppWindow.h"
#include "window_requests/WindowRequests.h"

#include <QDesktopServices>

HelpLinkHandler::HelpLinkHandler(WindowRequests& requests, QObject* parent)
    : QObject(parent), m_requests(requests) {
    QDesktopServices::setUrlHandler(scheme, this, "open");
}

HelpLinkHandler::~HelpLinkHandler() {
    QDesktopServices::unsetUrlHandler(scheme);
}

void HelpLinkHandler::open(const QUrl&) {
    m_requests.post(AppWindow(AppWindow::help));
}
