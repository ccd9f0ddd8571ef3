#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// Hears what programs say to screen readers on the accessibility bus: the texts of their AT-SPI
// `object:announcement` events, in order, and the objects whose name changed (readers speak the new name of
// the object with the focus).
class AnnouncementListener : public QObject {
    Q_OBJECT
public:
    explicit AnnouncementListener(const QDBusConnection& bus);

    bool isListening() const { return m_listening; }
    const QStringList& texts() const { return m_texts; }
    // The object paths of the `object:property-change:accessible-name` events, in order.
    const QStringList& renamedObjects() const { return m_renamedObjects; }

private slots:
    void heard(const QDBusMessage& message);
    void heardPropertyChange(const QDBusMessage& message);

private:
    QStringList m_texts;
    QStringList m_renamedObjects;
    bool m_listening = false;
};
