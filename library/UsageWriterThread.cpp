#include "library/UsageWriterThread.h"

#include <malloc.h>

UsageWriterThread::UsageWriterThread() : m_worker(new QObject) {
    m_thread.setObjectName(QStringLiteral("app.keyquill.Keyquill.usage-store"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(this, &UsageWriterThread::writeFinished, this, &UsageWriterThread::deliver, Qt::QueuedConnection);
    m_thread.start(QThread::LowPriority);
}

UsageWriterThread::~UsageWriterThread() {
    m_thread.quit();
    m_thread.wait();
}

void UsageWriterThread::writeLater(Write write, Completion completion) {
    const quint64 ticket = ++m_nextTicket;
    m_completions.emplace(ticket, std::move(completion));
    QMetaObject::invokeMethod(m_worker, [this, ticket, write = std::move(write)]() mutable {
        const std::optional<QString> result = write();
        // The snapshot and the encoded file together take several times the records' size. The thread's
        // allocator would keep that memory for the next write, so it goes back once the snapshot is gone.
        write = nullptr;
        malloc_trim(0);
        emit writeFinished(ticket, result.has_value(), result.value_or(QString()));
    });
}

std::optional<QString> UsageWriterThread::writeNow(Write write) {
    std::optional<QString> result;
    QMetaObject::invokeMethod(
        m_worker, [&result, &write] { result = write(); }, Qt::BlockingQueuedConnection);
    return result;
}

void UsageWriterThread::deliver(quint64 ticket, bool failed, const QString& error) {
    auto entry = m_completions.extract(ticket);
    entry.mapped()(failed ? std::optional<QString>(error) : std::nullopt);
}
