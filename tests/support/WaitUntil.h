#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

// The one way tests wait for what arrives through the event loop: runs the loop until the condition holds or
// a generous deadline passes. The loop wakes for each event (X events through socket notifiers, timers, D-Bus
// messages, child processes) and at least every two milliseconds for conditions that change without one.
template <typename Condition> bool waitUntil(Condition condition, int milliseconds = 120000) {
    const QDeadlineTimer deadline(milliseconds);
    QTimer recheck;
    recheck.start(2);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}
