#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <memory>

// Plays logind's manager on the private bus: it hands out delay locks and announces sleep and shutdown. It
// sees a lock released when the holder closes its end.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Connects to the bus at `address` on a connection of its own and takes logind's name there.
    explicit FakeLogind(const QString& address);
    ~FakeLogind() override;

    bool isRegistered() const { return m_registered; }
    int locksHandedOut() const { return m_locksHandedOut; }
    bool lockHeld() const { return m_lockEnd >= 0; }
    const QString& lastWhat() const { return m_lastWhat; }
    const QString& lastMode() const { return m_lastMode; }

    void prepareForSleep(bool start);
    void prepareForShutdown(bool start);

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

signals:
    void lockReleased();

private:
    void emitSignal(const QString& name, bool start);
    void watchedEndReadable();

    QString m_connectionName;
    QDBusConnection m_bus;
    bool m_registered = false;
    int m_locksHandedOut = 0;
    int m_lockEnd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QString m_lastWhat;
    QString m_lastMode;
};
