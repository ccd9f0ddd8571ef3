/*
 * Answers each Inhibit call with the writing end of a pipe and keeps the reading end, so a
 * released lock shows up as end of file. A socket notifier watches the kept end from the event
 * loop and, at end of file, closes it and emits lockReleased. Only the newest lock is watched:
 * another Inhibit closes the end kept for the one before, without a signal.
 */
#include "tests/app/FakeLogind.h"

#include "platform/desktop/LogindPowerEvents.h"

#include <QDBusMessage>
#include <fcntl.h>
#include <unistd.h>

FakeLogind::FakeLogind(const QString& address)
    : m_connectionName(QStringLiteral("fake-logind")),
      m_bus(QDBusConnection::connectToBus(address, m_connectionName)) {
    // The object is exported before the name is taken, so a client that sees the name appear can
    // already call it.
    m_registered =
        m_bus.registerObject(LogindPowerEvents::objectPath, this, QDBusConnection::ExportAllSlots) &&
        m_bus.registerService(LogindPowerEvents::serviceName);
}

FakeLogind::~FakeLogind() {
    m_notifier.reset();
    if (m_lockEnd >= 0)
        close(m_lockEnd);
    m_bus.unregisterService(LogindPowerEvents::serviceName);
    m_bus.unregisterObject(LogindPowerEvents::objectPath);
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(const QString& what, const QString&, const QString&,
                                            const QString& mode) {
    m_lastWhat = what;
    m_lastMode = mode;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return {};
    // The holder gets the writing end; once every copy of it is closed, ours reads end of file.
    m_notifier.reset();
    if (m_lockEnd >= 0)
        close(m_lockEnd);
    m_lockEnd = ends[0];
    m_notifier = std::make_unique<QSocketNotifier>(m_lockEnd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FakeLogind::watchedEndReadable);
    QDBusUnixFileDescriptor handedOut(ends[1]);
    // QDBusUnixFileDescriptor holds a duplicate. Left open, this copy would keep the pipe from
    // ever reaching end of file.
    close(ends[1]);
    ++m_locksHandedOut;
    return handedOut;
}

void FakeLogind::watchedEndReadable() {
    char byte = 0;
    // Zero means end of file; a byte (1) or nothing to read yet (-1) leaves the lock held.
    if (read(m_lockEnd, &byte, 1) != 0)
        return;
    m_notifier.reset();
    close(m_lockEnd);
    m_lockEnd = -1;
    emit lockReleased();
}

void FakeLogind::prepareForSleep(bool start) {
    emitSignal(QStringLiteral("PrepareForSleep"), start);
}

void FakeLogind::prepareForShutdown(bool start) {
    emitSignal(QStringLiteral("PrepareForShutdown"), start);
}

void FakeLogind::emitSignal(const QString& name, bool start) {
    QDBusMessage message =
        QDBusMessage::createSignal(LogindPowerEvents::objectPath, LogindPowerEvents::interfaceName, name);
    message << start;
    m_bus.send(message);
}
