#pragma once

#include "platform/Pasteboard.h"
#include "platform/x11/X11ConnectionGuard.h"
#include "platform/x11/X11SelectionAnswerer.h"

#include <QByteArray>
#include <QDeadlineTimer>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

// An X11 clipboard dies with the client that owns it. Before Keyquill exits while it still holds the user's
// clipboard, this hands the contents to the desktop's clipboard manager (the owner of CLIPBOARD_MANAGER):
// it takes the clipboard over with the contents on a connection of its own, asks the manager to save them
// (SAVE_TARGETS) and answers the manager's reads, MULTIPLE and INCR included, on the calling thread until
// the manager reports back.
class X11ClipboardHandOver {
public:
    // An empty name means $DISPLAY.
    explicit X11ClipboardHandOver(const QByteArray& displayName = {});
    ~X11ClipboardHandOver();
    X11ClipboardHandOver(const X11ClipboardHandOver&) = delete;
    X11ClipboardHandOver& operator=(const X11ClipboardHandOver&) = delete;

    // False once the server has gone away.
    bool isOpen() const { return m_display != nullptr && !m_connection.isLost(); }
    bool hasClipboardManager() const;
    // True when the manager confirmed that it saved the contents within `timeoutSeconds`. Nothing happens
    // without a manager or without contents.
    bool handOver(const Pasteboard::Item& contents, double timeoutSeconds);

private:
    // Interned once per connection; the names are the ICCCM's and the clipboard-manager convention's.
    struct Atoms {
        unsigned long clipboard = 0;
        unsigned long clipboardManager = 0;
        unsigned long saveTargets = 0;
        unsigned long timeProperty = 0;
        unsigned long saveProperty = 0;
    };

    unsigned long serverTime();
    bool waitForEvent(XEvent& event, QDeadlineTimer deadline);

    Display* m_display = nullptr;
    X11ConnectionGuard m_connection;
    Atoms m_atoms;
    unsigned long m_window = 0;
    X11SelectionAnswerer m_answerer;
};
