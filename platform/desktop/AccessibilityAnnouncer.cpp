/*
 * Emits the signal first and unconditionally, so its listeners hear a text even when no screen
 * reader runs.
 */
#include "platform/desktop/AccessibilityAnnouncer.h"

#include "platform/desktop/AtSpiAnnouncement.h"

void AccessibilityAnnouncer::announce(const QString& text, int priority) {
    emit announced(text, priority);
    AtSpiAnnouncement::send(text, priority);
}
