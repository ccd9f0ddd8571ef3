/*
 * Detects a compositor by whether the default screen's manager selection has an owner, asked over
 * Qt's own X connection.
 */
#include "platform/x11/X11CompositingManager.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

bool X11CompositingManager::isRunning() {
    // Null when Qt is not running on X11.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr)
        return false;
    Display* display = x11->display();
    // Screen 0 gives _NET_WM_CM_S0.
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    return XGetSelectionOwner(display, XInternAtom(display, selection.constData(), False)) != 0;
}
