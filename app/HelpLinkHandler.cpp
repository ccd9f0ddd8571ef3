#include "app/HelpLinkHandler.h"

#include "app/AppWindow.h"
#include "app/WindowRequests.h"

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
