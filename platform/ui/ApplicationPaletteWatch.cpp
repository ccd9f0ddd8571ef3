/*
 * Turns the application's palette change event into the changed() signal through an event filter
 * on the application object, which must exist before instance() is first called.
 */
#include "platform/ui/ApplicationPaletteWatch.h"

#include <QCoreApplication>
#include <QEvent>

ApplicationPaletteWatch::ApplicationPaletteWatch() : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationPaletteWatch& ApplicationPaletteWatch::instance() {
    // Owned by the application, so it goes with it.
    static ApplicationPaletteWatch* watch = new ApplicationPaletteWatch;
    return *watch;
}

bool ApplicationPaletteWatch::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application also sees events bound for other objects.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        emit changed();
    return false;
}
