#pragma once

#include "library/PartitionedStringMap.h"
#include "library/Snippet.h"
#include "library/UsageWriteQueue.h"
#include "platform/ScheduledTask.h"
#include "platform/Scheduler.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <QVarLengthArray>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class FileOperations;
class UndoManager;

// Paste counts of every snippet, per calendar day and in total, kept in "usage.json".
// Everything here runs on the main thread except the file writes, which go to the write queue.
class UsageStore : public QObject {
    Q_OBJECT
public:
    struct Record {
        // The snippet's display label as last seen.
        QString name;
        qint64 lifetimeCount = 0;
        // When the snippet was first found missing from the library; seconds since 2001.
        std::optional<double> deletedAt;
        // Pastes per day key ("yyyy-MM-dd"); only days with pastes have entries.
        QMap<QString, qint64> days;
        std::optional<double> lastUsedAt;

        bool operator==(const Record& other) const = default;
    };

    struct File {
        qint64 schemaVersion = 1;
        // Pastes ever counted; resets and pruning never lower it.
        qint64 lifetimeTotal = 0;
        // Keyed by the snippet id in upper-case UUID text.
        PartitionedStringMap<Record> snippets;

        bool operator==(const File& other) const = default;
    };

    struct Totals {
        qint64 pastes = 0;
        qint64 snippets = 0;
    };

    using TimeZoneSource = std::function<QTimeZone()>;

    // Loads the file at fileURL (a local path). Without a time zone source, days follow the system
    // time zone as it is at each use; without a write queue, writes go to a thread of the store's own.
    UsageStore(const QString& fileURL, Scheduler& scheduler, FileOperations& files,
               TimeZoneSource timeZone = {}, std::unique_ptr<UsageWriteQueue> writeQueue = {},
               QObject* parent = nullptr);
    ~UsageStore() override;

    const File& data() const { return m_data; }
    const std::optional<QString>& saveError() const { return m_saveError; }
    const QString& fileURL() const { return m_fileURL; }

    // The time zone that defines days right now.
    QTimeZone timeZone() const;
    // The day key of a moment (seconds since 2001) in the current time zone.
    QString dayKey(double moment) const;
    // The calendar day of a moment in a time zone.
    static QDate dayOf(double moment, const QTimeZone& zone);
    // A moment as milliseconds since 1970, kept within what QDateTime takes.
    static qint64 millisecondsSinceEpoch(double moment);

    // Counting.
    void recordUse(const QUuid& id, const QString& name, std::optional<double> moment = std::nullopt,
                   bool deleted = false);
    // Records for the snippets and deletion dates for those gone. After a first sync, a list with the same
    // snippets in the same places only has its renamed records touched.
    void sync(const QList<Snippet>& snippets);
    void resetCount(const QUuid& id, UndoManager* undoManager);

    // Queries.
    qint64 usesInLastDays(const Record& record, int days, std::optional<double> moment = std::nullopt) const;
    // The day keys of the last `days` calendar days up to the moment's, today included; for counting many
    // records over the same days.
    struct DayWindow {
        QString from;
        QString to;
    };
    DayWindow dayWindow(int days, std::optional<double> moment = std::nullopt) const;
    static qint64 usesIn(const Record& record, const DayWindow& window);
    // The uses in each of several windows that end on the same day, in one walk back from the newest day.
    static QVarLengthArray<qint64, 4> usesInEach(const Record& record, const QList<DayWindow>& windows);
    Totals totalsInLastDays(int days, std::optional<double> moment = std::nullopt) const;
    // The totals of several periods that end on the moment's day, in one walk over the records.
    QList<Totals> totalsInLastDays(const QList<int>& periods,
                                   std::optional<double> moment = std::nullopt) const;
    std::optional<QString> lastUsedText(const Record& record,
                                        std::optional<double> moment = std::nullopt) const;
    QString usageSummary(const QUuid& id, std::optional<double> moment = std::nullopt) const;
    static QString totalsText(qint64 pastes, qint64 snippets);
    static QString formatCount(qint64 count);
    static QString formatCount(qint64 count, const QLocale& locale);

    // Saving.
    void scheduleSave();
    void prune();
    // Writes the counts now and waits for the write; for sleep and quit.
    void flush();

    static QString recordKey(const QUuid& id);

signals:
    void dataChanged();
    void saveErrorChanged();

private:
    void load();
    void setAside();
    void startMaintenance();
    void debouncedSave();
    void setSaveError(std::optional<QString> error);
    void publishChange();
    void syncAll(const QList<Snippet>& snippets);
    void syncRenamed(const QList<Snippet>& snippets);
    // Needs the records to reflect the last synced list.
    void syncChanged(const QList<Snippet>& snippets);
    // Names and deletion dates changed outside a sync: the next sync looks at every record.
    void forgetSyncedSnippets() { m_syncedSnippets.reset(); }
    void undoReset(const QUuid& id, const Record& saved, QPointer<UndoManager> undoManager);
    bool isLongDeleted(double deletedAt, double now, const QTimeZone& zone) const;
    void noteDay(const QString& dayKey);
    void noteDeletion(double deletedAt);
    UsageWriteQueue::Write writeOfCurrentData() const;

    static std::optional<QString> writeFile(FileOperations& files, const File& file, const QString& fileURL,
                                            bool writable);

    File m_data;
    std::optional<QString> m_saveError;
    QString m_fileURL;
    TimeZoneSource m_timeZone;
    Scheduler& m_scheduler;
    FileOperations& m_files;
    std::unique_ptr<UsageWriteQueue> m_writeQueue;
    ScheduledTask m_pendingSave;
    std::optional<double> m_firstPendingEdit;
    bool m_dirty = false;
    quint64 m_revision = 0;
    ScheduledTask m_maintenance;
    bool m_writable = true;
    // The list of the last sync, while every record still reflects it.
    std::optional<QList<Snippet>> m_syncedSnippets;
    // Lower bounds of every record's oldest day key and deletion date, so that a pruning with
    // nothing to remove needs no pass over all records. Each pass makes them exact again; the
    // starting values ask for one.
    QString m_oldestDayBound;
    double m_earliestDeletionBound = -std::numeric_limits<double>::infinity();
};
