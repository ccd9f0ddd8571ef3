#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <vector>

// A desktop notification server as far as Keyquill uses one: it takes org.freedesktop.Notifications on its
// connection, records every Notify call and answers with an id (the replaced one when asked), or refuses
// them all. The test makes it report a chosen action or a closed notification.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString applicationName;
        uint replacesID;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };

    explicit FakeNotificationServer(const QDBusConnection& connection);
    ~FakeNotificationServer() override;

    bool isRegistered() const { return m_registered; }
    const std::vector<Call>& calls() const { return m_calls; }
    // The ids handed out, in the order of the calls.
    const std::vector<uint>& ids() const { return m_ids; }
    void setRefusing(bool refusing) { m_refusing = refusing; }

    void invokeAction(uint id, const QString& actionKey);
    void close(uint id);

public slots:
    uint Notify(const QString& applicationName, uint replacesID, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);

private:
    QDBusConnection m_connection;
    bool m_registered = false;
    bool m_refusing = false;
    uint m_nextID = 41;
    std::vector<Call> m_calls;
    std::vector<uint> m_ids;
};
