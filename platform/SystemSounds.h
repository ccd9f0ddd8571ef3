#pragma once

// The two sounds of pasting: the beep for a refused or failed paste, and the desktop's paste sound.
class SystemSounds {
public:
    static void beep();
    // The sound theme's "message" event through libcanberra when it is installed; otherwise nothing.
    static void playPasteSound();
};
