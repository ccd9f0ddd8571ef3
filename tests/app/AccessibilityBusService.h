#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>

// What a desktop with a screen reader on offers on the session bus: the accessibility bus (org.a11y.Bus,
// here the session bus itself) and its status, switched on. A Qt program started afterwards publishes its
// widgets there over AT-SPI.
class AccessibilityBusService : public QDBusVirtualObject {
    Q_OBJECT
public:
    explicit AccessibilityBusService(const QDBusConnection& bus);
    ~AccessibilityBusService() override;
    AccessibilityBusService(const AccessibilityBusService&) = delete;
    AccessibilityBusService& operator=(const AccessibilityBusService&) = delete;

    bool isRegistered() const { return m_registered; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};
