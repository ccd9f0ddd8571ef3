#pragma once

#include "library/UsageWriteQueue.h"

#include <QObject>
#include <QThread>
#include <map>

// The usage store's one writer thread. Writes run there in order; each answer comes back to the
// main thread through a queued signal, so the main thread never waits except in writeNow().
class UsageWriterThread : public QObject, public UsageWriteQueue {
    Q_OBJECT
public:
    UsageWriterThread();
    // Lets queued writes finish, so no counts are lost when the store goes away.
    ~UsageWriterThread() override;

    void writeLater(Write write, Completion completion) override;
    std::optional<QString> writeNow(Write write) override;

signals:
    // Emitted on the writer thread; delivered on the main thread.
    void writeFinished(quint64 ticket, bool failed, const QString& error);

private:
    void deliver(quint64 ticket, bool failed, const QString& error);

    QThread m_thread;
    QObject* m_worker;
    std::map<quint64, Completion> m_completions;
    quint64 m_nextTicket = 0;
};
