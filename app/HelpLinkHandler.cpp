#include "app/HelpLinkHandler.h"

#include "window_requests/AppWindow.h"
#include "window_requests/WindowRequests.h"

#include <QDesktopServices>

HelpLinkHandler::HelpLinkHandler(QObject* parent) : QObject(parent) {
    QDesktopServices::setUrlHandler(scheme, this, "open");
}

HelpLinkHandler::~HelpLinkHandler() {
    QDesktopServices::unsetUrlHandler(scheme);
}

void HelpLinkHandler::open(const QUrl&) {
    WindowRequests::shared().post(AppWindow(AppWindow::help));
}
