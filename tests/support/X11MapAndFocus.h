#pragma once

typedef struct _XDisplay Display;

// Maps a window that listens for StructureNotifyMask and gives it the keyboard focus. Without a window
// manager the window is mapped at once, but focus needs it viewable, so this waits for the map first.
void mapAndFocus(Display* display, unsigned long window);
