#pragma once

#include "platform/Pasteboard.h"
#include "platform/X11ConnectionGuard.h"

#include <QDeadlineTimer>
#include <QObject>
#include <functional>

class QSocketNotifier;
typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

// Reads the CLIPBOARD selection on a private X connection of the GUI thread, each read bounded by a deadline
// and a size budget (INCR transfers included), and reports every change of the clipboard's owner. Between
// reads the connection is served from the Qt event loop.
class X11ClipboardReader : public QObject {
    Q_OBJECT
public:
    // An empty name means $DISPLAY.
    explicit X11ClipboardReader(const QByteArray& displayName, QObject* parent = nullptr);
    ~X11ClipboardReader() override;

    // False once the server has gone away.
    bool isOpen() const { return m_display != nullptr && !m_connection.isLost(); }

    // Runs for every change of owner the server reports: the new owner window (0 for none), the time the
    // owner was set, and whether a client set it (rather than the old owner going away).
    std::function<void(unsigned long owner, unsigned long selectionTime, bool setByClient)> onOwnerChange;

    // Handles everything the server has sent up to now, so that onOwnerChange has seen every change so far.
    void catchUp();
    unsigned long owner();
    // The server's current time, for claiming the clipboard; 0 (CurrentTime) when the server does not answer.
    unsigned long serverTime();
    // One item listing the owner's targets without the meta targets; no types when the owner lists none.
    Pasteboard::TypesRead readTargets(QDeadlineTimer deadline);
    Pasteboard::DataRead read(const QString& target, QDeadlineTimer deadline, qint64 maxBytes);

private:
    unsigned long createRequestorWindow();
    Pasteboard::DataRead transfer(unsigned long requestor, unsigned long target, QDeadlineTimer deadline,
                                  qint64 maxBytes);
    Pasteboard::DataRead receiveIncrementally(unsigned long requestor, QDeadlineTimer deadline,
                                              qint64 maxBytes);
    bool waitForEvent(const std::function<bool(const XEvent&)>& wanted, QDeadlineTimer deadline,
                      XEvent& event);
    void dispatchQueuedEvents();
    void dispatch(const XEvent& event);

    Display* m_display = nullptr;
    X11ConnectionGuard m_connection;
    QSocketNotifier* m_notifier = nullptr;
    int m_fixesEventBase = 0;
    unsigned long m_window = 0;
    unsigned long m_clipboard = 0;
    unsigned long m_targets = 0;
    unsigned long m_incr = 0;
    unsigned long m_transferProperty = 0;
    unsigned long m_timeProperty = 0;
};
