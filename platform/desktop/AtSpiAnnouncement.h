#pragma once

#include <QString>

// Hands a text to the screen reader as an AT-SPI `object:announcement` event, which Orca speaks whatever has
// the focus. The event leaves on the connection Qt's own bridge opened to the accessibility bus, so readers
// take it for this program's. Nothing happens while no screen reader listens (no bridge, no connection).
class AtSpiAnnouncement {
public:
    // Priorities of 90 and above interrupt (assertive); lower ones wait their turn (polite).
    static void send(const QString& text, int priority);
};
