#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Speaks short texts to screen readers (AtSpiAnnouncement). Every announcement is also kept, so tests can
// read what was said. The composition root builds the one the program uses.
class AccessibilityAnnouncer : public QObject {
    Q_OBJECT
public:
    static constexpr int highPriority = 90;
    static constexpr int mediumPriority = 50;

    void announce(const QString& text, int priority = highPriority);
    const QStringList& announcements() const { return m_announcements; }

signals:
    void announced(const QString& text, int priority);

private:
    QStringList m_announcements;
};
