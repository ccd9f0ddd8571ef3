#pragma once

#include "platform/X11ConnectionGuard.h"

#include <QByteArray>
#include <QStringList>

typedef struct _XDisplay Display;

// Types the paste keystroke into the focused window through XTest: Ctrl+V, or Ctrl+Shift+V in terminals.
// Keys still held (the hot key's modifiers and letter) are released first so the target sees only the chord.
class X11PastePoster {
public:
    // An empty name means $DISPLAY.
    explicit X11PastePoster(const QByteArray& displayName = {});
    ~X11PastePoster();
    X11PastePoster(const X11PastePoster&) = delete;
    X11PastePoster& operator=(const X11PastePoster&) = delete;

    // False when there is no display, it lacks XTEST or it went away.
    bool post();

private:
    bool focusIsTerminal();
    QStringList classNames(unsigned long window);

    Display* m_display = nullptr;
    X11ConnectionGuard m_connection;
    bool m_hasTest = false;
};
