#include "platform/x11/PostEventPermission.h"

#include "platform/x11/X11ConnectionGuard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace {

bool displayHasXTest(const char* name) {
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return false;
    X11ConnectionGuard connection;
    connection.watch(display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    const bool present =
        XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor) && !connection.isLost();
    connection.close();
    return present;
}

} // namespace

bool PostEventPermission::check() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    // Every paste asks, and a fresh X connection costs milliseconds. A server never loses XTEST while it
    // runs, so a display that had it is remembered; one that did not is asked again next time.
    static std::mutex mutex;
    static std::set<std::string> displaysWithXTest;
    std::lock_guard lock(mutex);
    if (displaysWithXTest.contains(name))
        return true;
    if (!displayHasXTest(name))
        return false;
    displaysWithXTest.insert(name);
    return true;
}
