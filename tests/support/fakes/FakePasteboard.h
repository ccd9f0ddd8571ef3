#pragma once

#include "platform/Pasteboard.h"

#include <QHash>
#include <QSet>
#include <functional>

// An in-memory clipboard for tests of the paste pipeline. Reads take as long as the test says, reported
// through onTimePassed so that the test can move its own clock.
class FakePasteboard : public Pasteboard {
public:
    qint64 changeCount() override { return m_changeCount; }
    TypesRead readTypes(double timeoutSeconds, qint64 maxBytes) override;
    DataRead readData(qsizetype item, const QString& type, double timeoutSeconds, qint64 maxBytes) override;
    void clearContents() override;
    bool writeItems(const QList<Item>& items, bool currentHostOnly) override;

    // Another program's copy: replaces the contents and raises the change count.
    void copyFromElsewhere(const QList<Item>& items);
    const QList<Item>& items() const { return m_items; }

    // The type stays offered but its data cannot be produced.
    void makeUnreadable(qsizetype item, const QString& type) { m_unreadable.insert({item, type}); }
    // Reading this type takes this long; a read longer than its timeout ends at the timeout.
    void setReadDuration(const QString& type, double seconds) { m_readDurations.insert(type, seconds); }
    // Every write from now on fails, leaving the contents as they are.
    void setWritesFail(bool fail) { m_writesFail = fail; }

    bool lastWriteWasCurrentHostOnly() const { return m_lastWriteCurrentHostOnly; }
    int writeCount() const { return m_writeCount; }
    int clearCount() const { return m_clearCount; }
    int dataReadCount() const { return m_dataReadCount; }

    // Runs before each data read; a test may change the contents here.
    std::function<void(qsizetype item, const QString& type)> onRead;
    // Told how long each data read took.
    std::function<void(double seconds)> onTimePassed;

private:
    QList<Item> m_items;
    qint64 m_changeCount = 0;
    QSet<std::pair<qsizetype, QString>> m_unreadable;
    QHash<QString, double> m_readDurations;
    bool m_writesFail = false;
    bool m_lastWriteCurrentHostOnly = false;
    int m_writeCount = 0;
    int m_clearCount = 0;
    int m_dataReadCount = 0;
};
