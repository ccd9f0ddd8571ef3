#pragma once

#include <QObject>
#include <csignal>

class QSocketNotifier;

// SIGTERM, SIGHUP, SIGINT and SIGQUIT as one event of the Qt event loop. The signals stay blocked in every
// thread and are read through a signalfd, so they never interrupt work in progress and reach the program only
// as `received()` on the thread that created the source. A signal ignored when the program started (nohup)
// stays ignored.
class TerminationSignalSource : public QObject {
    Q_OBJECT
public:
    // Blocks the signals in the calling thread and in every thread it starts afterwards. Call it first thing
    // in main, before Qt or any library starts a thread that could otherwise take the signal.
    static void blockBeforeThreadsStart();

    explicit TerminationSignalSource(QObject* parent = nullptr);
    ~TerminationSignalSource() override;

    // False when the signalfd could not be made.
    bool isActive() const { return m_descriptor >= 0; }
    // The signal read last; 0 before any.
    int lastSignal() const { return m_lastSignal; }

signals:
    void received();

private:
    void readSignals();

    int m_descriptor = -1;
    int m_lastSignal = 0;
    // The signals that this source, not the program's start, blocked in this thread.
    sigset_t m_blockedHere;
    QSocketNotifier* m_notifier = nullptr;
};
