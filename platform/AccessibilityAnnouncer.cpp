/*
 * Keeps each announcement in a list, signals it to listeners, then sends it through AT-SPI.
 */
#include "platform/AccessibilityAnnouncer.h"

#include "platform/AtSpiAnnouncement.h"

void AccessibilityAnnouncer::announce(const QString& text, int priority) {
    m_announcements.append(text);
    emit announced(text, priority);
    AtSpiAnnouncement::send(text, priority);
}
