#pragma once

#include <QObject>
#include <QString>

// Speaks short texts to screen readers (AtSpiAnnouncement). It keeps nothing: tests hear what was said on
// `announced`. The composition root builds the one the program uses.
class AccessibilityAnnouncer : public QObject {
    Q_OBJECT
public:
    static constexpr int highPriority = 90;
    static constexpr int mediumPriority = 50;

    void announce(const QString& text, int priority = highPriority);

signals:
    void announced(const QString& text, int priority);
};
