#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// Hears what programs announce to screen readers on the accessibility bus: the texts of their AT-SPI
// `object:announcement` events, in order.
class AnnouncementListener : public QObject {
    Q_OBJECT
public:
    explicit AnnouncementListener(const QDBusConnection& bus);

    bool isListening() const { return m_listening; }
    const QStringList& texts() const { return m_texts; }

private slots:
    void heard(const QDBusMessage& message);

private:
    QStringList m_texts;
    bool m_listening = false;
};
