/*
 * Turns logind's sleep and shutdown signals into Qt signals and holds the sleep lock as a file
 * descriptor. Starting subscribes and then requests the lock asynchronously; the notice before
 * sleep drops the descriptor, and the one after waking requests a new one.
 */
#include "platform/desktop/LogindPowerEvents.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

LogindPowerEvents::LogindPowerEvents(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus) {}

void LogindPowerEvents::start() {
    if (!m_bus.isConnected())
        return;
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("PrepareForSleep"), this,
                  SLOT(prepareForSleep(bool)));
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("PrepareForShutdown"), this,
                  SLOT(prepareForShutdown(bool)));
    takeSleepLock();
}

void LogindPowerEvents::takeSleepLock() {
    // A pending request counts like a held lock, so repeated calls, such as a second start(), do
    // not ask twice.
    if (m_asking || m_sleepLock.isValid())
        return;
    m_asking = true;
    QDBusMessage inhibit =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << lockOwner << lockReason << QStringLiteral("delay");
    // Never wait for logind on the event loop's thread: it may be slow or missing.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(inhibit), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        m_asking = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
        // A refusal leaves the lock empty and emits nothing. With m_asking already cleared, the
        // next wake-up notice asks again.
        if (reply.isError() || !reply.value().isValid())
            return;
        m_sleepLock = reply.value();
        emit sleepLockTaken();
    });
}

void LogindPowerEvents::prepareForSleep(bool start) {
    if (!start) {
        takeSleepLock();
        return;
    }
    // Directly connected slots finish inside this emit, before the lock goes. Work in a queued
    // slot would run only after the release and could miss the delay.
    emit willSleep();
    // Closing our copy of the descriptor tells logind that we are ready.
    m_sleepLock = QDBusUnixFileDescriptor();
}

void LogindPowerEvents::prepareForShutdown(bool start) {
    if (start)
        emit willShutDown();
}
