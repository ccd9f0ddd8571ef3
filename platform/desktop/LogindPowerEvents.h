#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

// logind's notices of system sleep and shutdown, from the system bus. While it watches, it holds a delay
// lock on sleep, so that everything connected to `willSleep` has run before the system sleeps; the lock is
// released right after and taken again on wake-up. Without logind or a system bus it stays silent.
class LogindPowerEvents : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.freedesktop.login1");
    static inline const QString objectPath = QStringLiteral("/org/freedesktop/login1");
    static inline const QString interfaceName = QStringLiteral("org.freedesktop.login1.Manager");
    // What logind shows for the lock.
    static inline const QString lockOwner = QStringLiteral("Keyquill");
    static inline const QString lockReason = QStringLiteral("Saving your snippets before sleep");

    explicit LogindPowerEvents(const QDBusConnection& bus, QObject* parent = nullptr);

    // Subscribes to logind's signals and asks for the sleep lock; the answer arrives on the event loop.
    void start();
    bool holdsSleepLock() const { return m_sleepLock.isValid(); }

signals:
    void willSleep();
    void willShutDown();
    // The sleep lock was granted (also after a wake-up).
    void sleepLockTaken();

private slots:
    void prepareForSleep(bool start);
    void prepareForShutdown(bool start);

private:
    void takeSleepLock();

    QDBusConnection m_bus;
    QDBusUnixFileDescriptor m_sleepLock;
    bool m_asking = false;
};
