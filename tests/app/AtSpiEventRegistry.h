#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QStringList>

// The part of the AT-SPI registry that tells programs which events a screen reader listens to. Qt's bridge
// asks it once it is up and sends only those events; without it, a program sends none of its own.
class AtSpiEventRegistry : public QDBusVirtualObject {
    Q_OBJECT
public:
    // `events` in the registry's form, such as "Object:" for every object event.
    AtSpiEventRegistry(const QDBusConnection& bus, const QStringList& events);
    ~AtSpiEventRegistry() override;
    AtSpiEventRegistry(const AtSpiEventRegistry&) = delete;
    AtSpiEventRegistry& operator=(const AtSpiEventRegistry&) = delete;

    bool isRegistered() const { return m_registered; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection m_bus;
    QStringList m_events;
    bool m_registered = false;
};
