#pragma once

// The desktop's paste sound; the beep for a refused or failed paste is `SystemBeep`'s.
class SystemSounds {
public:
    // The sound theme's "message" event through libcanberra when it is installed; otherwise nothing.
    static void playPasteSound();
};
