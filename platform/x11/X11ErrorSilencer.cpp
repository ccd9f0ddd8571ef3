/*
 * Routes X errors through one process-wide handler, which looks the display up in a mutex-guarded
 * list.
 */
#include "platform/x11/X11ErrorSilencer.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <X11/Xlib.h>

namespace {

std::mutex silencedMutex;
std::vector<Display*> silencedDisplays;
XErrorHandler previousHandler = nullptr;
bool installed = false;

int dropOrForward(Display* display, XErrorEvent* error) {
    {
        // Released before forwarding, so the previous handler runs without this lock.
        std::lock_guard lock(silencedMutex);
        if (std::find(silencedDisplays.begin(), silencedDisplays.end(), display) != silencedDisplays.end())
            return 0;
    }
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

} // namespace

void X11ErrorSilencer::add(Display* display) {
    std::lock_guard lock(silencedMutex);
    silencedDisplays.push_back(display);
    // Installing twice could make dropOrForward its own previous handler, and forwarding would
    // never end.
    if (!installed) {
        installed = true;
        previousHandler = XSetErrorHandler(dropOrForward);
    }
}

void X11ErrorSilencer::remove(Display* display) {
    std::lock_guard lock(silencedMutex);
    // Removes repeated adds too; the handler stays installed.
    std::erase(silencedDisplays, display);
}
