#include "platform/AccessibilityAnnouncer.h"

AccessibilityAnnouncer& AccessibilityAnnouncer::shared() {
    static AccessibilityAnnouncer announcer;
    return announcer;
}

void AccessibilityAnnouncer::announce(const QString& text, int priority) {
    m_announcements.append(text);
    emit announced(text, priority);
}
