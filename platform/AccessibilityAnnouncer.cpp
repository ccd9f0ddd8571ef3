#include "platform/AccessibilityAnnouncer.h"

void AccessibilityAnnouncer::announce(const QString& text, int priority) {
    m_announcements.append(text);
    emit announced(text, priority);
}
