#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM as an event of the Qt event loop. The signal stays blocked in every thread and is read through a
// signalfd, so it never interrupts work in progress and reaches the program only as `received()` on the
// thread that created the source.
class TerminationSignalSource : public QObject {
    Q_OBJECT
public:
    // Blocks SIGTERM in the calling thread and in every thread it starts afterwards. Call it first thing in
    // main, before Qt or any library starts a thread that could otherwise take the signal.
    static void blockBeforeThreadsStart();

    explicit TerminationSignalSource(QObject* parent = nullptr);
    ~TerminationSignalSource() override;

    // False when the signalfd could not be made.
    bool isActive() const { return m_descriptor >= 0; }

signals:
    void received();

private:
    void readSignals();

    int m_descriptor = -1;
    // This source, not the program's start, blocked the signal in this thread.
    bool m_blockedHere = false;
    QSocketNotifier* m_notifier = nullptr;
};
