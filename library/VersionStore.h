#pragma once

#include "library/FileOperations.h"
#include "library/SideFileStore.h"
#include "library/Snippet.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class Scheduler;
class StatusCenter;
class UndoManager;

// Earlier texts of every snippet, up to five each, kept in "versions.json" beside the library.
// Histories of deleted snippets are hidden at once and emptied only at the next launch, so that undoing
// a deletion before quitting brings the history back.
class VersionStore : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maximumVersions = 5;

    enum class Kind { saved, baseline, beforeRestore, unsavedBeforeRestore, beforeImport, imported };

    struct Version {
        // Unique within its history and never reused.
        qint64 number = 0;
        // Seconds since 2001-01-01 UTC.
        double date = 0;
        QString text;
        Kind kind = Kind::saved;
        // The import's file name, for imported versions.
        std::optional<QString> source;

        // The line shown under the version; none for a version the user saved.
        std::optional<QString> label() const;
        bool operator==(const Version& other) const;
    };

    struct History {
        // The automatic version before the first edit was taken or is no longer wanted.
        bool baselineTaken = false;
        qint64 nextNumber = 1;
        // Oldest first, ascending by number.
        QList<Version> versions;

        // Appends a version under the next number and keeps five: beyond five, the oldest versions other
        // than the new one and `kept` go. Returns the version added.
        Version appendVersion(double date, const QString& text, Kind kind,
                              const std::optional<QString>& source = std::nullopt,
                              std::optional<qint64> kept = std::nullopt);

        bool operator==(const History& other) const = default;
    };

    struct File {
        qint64 schemaVersion = 1;
        // Keyed by the snippet id's upper-case UUID text.
        QMap<QString, History> snippets;
        // Deleted snippets whose history is hidden until it is emptied.
        QSet<QUuid> pendingPurge;

        bool operator==(const File& other) const = default;
    };

    // Loads the history file at `fileURL` (a path).
    VersionStore(const QString& fileURL, Scheduler& scheduler, StatusCenter& statusCenter,
                 FileOperations& files, QObject* parent = nullptr);

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString& rawValue);
    static QString historyKey(const QUuid& id);
    static std::optional<File> decodeFile(QByteArrayView bytes);
    static bool isValidHistory(const QString& key, const History& history);

    const File& data() const { return m_data; }
    // For the writers that record versions themselves; they call markChanged() afterwards.
    void setData(const File& data);
    const std::optional<QString>& saveError() const { return m_file.saveError(); }
    const QString& fileURL() const { return m_file.fileURL(); }
    void setOnChange(std::function<void()> onChange) { m_file.setOnChange(std::move(onChange)); }
    qint64 clearGeneration() const { return m_clearGeneration; }
    bool dirty() const { return m_file.dirty(); }
    bool writable() const { return m_file.writable(); }
    bool scrubBackups() const { return m_file.scrubBackups(); }
    bool scrubSnippetBackup() const { return m_scrubSnippetBackup; }
    const QSet<QUuid>& completedPurge() const { return m_file.completedPurge(); }

    // Something in data() must be written: sets dirty() and calls the change callback.
    void markChanged();

    // Writes the history when it is dirty and writable; `libraryURL` is the library's resolved path,
    // whose backup a finished purge refreshes.
    void save(const QString& libraryURL);
    // Returns 0 or the errno value of the failing step.
    int writeFile(const File& file, const QString& path, bool rotateBackup);
    void report(int error);

    // Queries.
    QList<Version> versions(const QUuid& id) const;
    bool canAddVersion(const QUuid& id, const QString& text) const;
    QString statisticsText() const;

    // Automatic versions.
    void takeBaseline(const QUuid& id, const QString& savedText);
    void markBaselineTaken(const QUuid& id);

    // Deletions with undo; `actionName` names the undo action.
    void deleteVersion(const QUuid& id, const QString& actionName, UndoManager* undoManager, qint64 number);
    void deleteOlderVersions(const QUuid& id, const QString& actionName, UndoManager* undoManager,
                             qint64 number);
    void clearHistory(const QUuid& id, const QString& actionName, UndoManager* undoManager);
    // Empties every history and removes this store's undo steps from the given managers (null ones skipped).
    void clearAll(const QList<UndoManager*>& undoManagers);
    // The undo and redo step of a history change, registered with this store as target; it registers its
    // own inverse and never refuses. Versions put back keep their numbers; beyond five, the oldest versions
    // not being put back go first, automatic ones before those the user saved.
    void undoHistoryChange(const QUuid& id, const QList<Version>& versionsToRemove,
                           const QList<Version>& versionsToAdd, const QString& actionName,
                           const QPointer<UndoManager>& undoManager);

    // Deleted snippets: marked by the library's deletion, released when they return, emptied at the next
    // load.
    void markPendingPurge(const QUuid& id);
    // Marks them all and tells of the change once.
    void markPendingPurge(const QList<QUuid>& ids);
    void reconcile(const QList<Snippet>& oldSnippets, const QList<Snippet>& newSnippets);
    void finishPurge(const QSet<QUuid>& idsInLibrary);

    // Puts the given histories in place, removing those of ids that `histories` lacks.
    void replaceHistories(const QSet<QUuid>& ids, const QMap<QString, History>& histories);

signals:
    void dataChanged();
    void saveErrorChanged();

private:
    void load();
    // The history of an id, or the one it reads as when it has none.
    History history(const QUuid& id) const;
    void storeHistory(const QUuid& id, const History& history);
    void removeVersions(const QUuid& id, const QString& actionName, UndoManager* undoManager,
                        const std::function<bool(const Version&)>& isRemoved);
    void registerHistoryUndo(UndoManager& undoManager, const QUuid& id,
                             const QList<Version>& versionsToRemove, const QList<Version>& versionsToAdd,
                             const QString& actionName);
    QMap<QString, History> liveHistories() const;

    SideFileStore m_file;
    File m_data;
    qint64 m_clearGeneration = 0;
    bool m_scrubSnippetBackup = false;
    Scheduler& m_scheduler;
};
