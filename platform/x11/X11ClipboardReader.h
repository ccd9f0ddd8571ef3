#pragma once

#include "platform/Pasteboard.h"
#include "platform/x11/X11ConnectionGuard.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

class QSocketNotifier;
typedef struct _XDisplay Display;
typedef union _XEvent XEvent;
struct xcb_connection_t;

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
    // Handles what has arrived so far, without waiting for the server.
    void catchUpWithoutWaiting();
    // The clipboard's owner now; onOwnerChange has seen every change before it.
    unsigned long owner();
    // The server's current time, for claiming the clipboard; 0 (CurrentTime) when the server does not answer.
    // onOwnerChange has seen every change before it.
    unsigned long serverTime();
    // A time for claiming the clipboard that no change heard so far is later than, without asking the server
    // when an event has brought one: the latest time any event on this connection was stamped with.
    unsigned long claimTime();
    struct TargetsAndData {
        Pasteboard::TypesRead targets;
        // One result per type asked for, in order.
        std::vector<Pasteboard::DataRead> data;
    };
    // The owner's targets without the meta targets (no types when the owner lists none), asked for together
    // with the data of the given types, which stay within maxBytes: a guess that holds saves a round trip to
    // the owner.
    TargetsAndData readTargetsWith(const QStringList& types, QDeadlineTimer deadline, qint64 maxBytes);
    Pasteboard::DataRead read(const QString& target, QDeadlineTimer deadline, qint64 maxBytes);
    // Asks for every target at once and takes the answers in whatever order they come, so that a slow
    // target holds up none of the others; each read ends by the deadline, and together the data stay within
    // maxBytes. When the owner goes away meanwhile, the reads not answered yet end at once with noData. One
    // result per target, in the order given.
    std::vector<Pasteboard::DataRead> readAll(const QStringList& targets, QDeadlineTimer deadline,
                                              qint64 maxBytes);

private:
    // One target's conversion, on a requestor window of its own.
    struct Transfer {
        unsigned long requestor = 0;
        bool incremental = false;
        bool finished = false;
        Pasteboard::DataRead result{Pasteboard::ReadStatus::timedOut, {}};
    };

    // The types a TARGETS answer lists, without the meta targets.
    Pasteboard::TypesRead targetTypes(const Pasteboard::DataRead& reply);
    unsigned long createRequestorWindow();
    bool concerns(const Transfer& transfer, const XEvent& event) const;
    // Whether the event reports that the clipboard's owner window or its client went away.
    bool ownerVanished(const XEvent& event) const;
    // The unfinished transfer an awaited event belongs to.
    Transfer& transferConcerned(std::vector<Transfer>& transfers, const XEvent& event) const;
    // Takes the conversion one step on with the property value it was answered with (its type, the bytes
    // fetched and its whole size); `received` counts the bytes all transfers hold so far.
    void advance(Transfer& transfer, unsigned long type, const QByteArray& bytes, qint64 size,
                 qint64 maxBytes, qint64& received);
    void finish(Transfer& transfer, Pasteboard::ReadStatus status, qint64& received);
    bool waitForEvent(const std::function<bool(const XEvent&)>& wanted, QDeadlineTimer deadline,
                      XEvent& event);
    // The next event, noting the server time it was stamped with.
    void takeEvent(XEvent& event);
    void dispatchQueuedEvents();
    void dispatch(const XEvent& event);

    Display* m_display = nullptr;
    // The same connection, for requests whose replies are awaited together.
    xcb_connection_t* m_xcb = nullptr;
    X11ConnectionGuard m_connection;
    QSocketNotifier* m_notifier = nullptr;
    int m_fixesEventBase = 0;
    unsigned long m_window = 0;
    unsigned long m_clipboard = 0;
    unsigned long m_targets = 0;
    unsigned long m_incr = 0;
    unsigned long m_transferProperty = 0;
    unsigned long m_timeProperty = 0;
    std::optional<unsigned long> m_latestTime;
    QElapsedTimer m_latestTimeHeard;
    // Atom names never change while the server runs; asking once is enough.
    std::unordered_map<unsigned long, QString> m_atomNames;
};
