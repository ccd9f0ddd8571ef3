#pragma once

#include "library/DraftStore.h"
#include "library/FileOperations.h"
#include "library/Snippet.h"
#include "library/UsageStore.h"
#include "library/VersionStore.h"
#include "platform/LaunchMode.h"
#include "platform/ScheduledTask.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;
class StatusCenter;
class UndoManager;

// The snippet library: the list in memory and the file "snippets.json" it is loaded from and saved to,
// with the usage, history and drafts stores beside it, which it keeps in step with every change of the list.
// A library that could not be read stays read-only until the program quits, so the file is never overwritten.
class SnippetStore : public QObject {
    Q_OBJECT
public:
    static constexpr double saveDebounce = 0.3;
    static constexpr double saveLimit = 2.0;

    struct DecodedLibrary {
        QList<Snippet> snippets;
        qint64 clearedShortcuts = 0;
        qint64 droppedExtraFields = 0;
        // Later snippets that repeated an id and were given a new one.
        qint64 reassignedIDs = 0;
    };

    enum class Purpose {
        editing,
        // A status report: the library is read as it stands and nothing is ever written, not even the repairs
        // of loading or the setting aside of a file that does not decode.
        reportOnly,
    };

    // Loads the library at `fileURL` (a path).
    SnippetStore(const QString& fileURL, Scheduler& scheduler, StatusCenter& statusCenter,
                 FileOperations& files, Purpose purpose = Purpose::editing, QObject* parent = nullptr);

    // "snippets.json" in the Keyquill data folder, which is created; for a self-test in a new temporary
    // folder.
    static QString defaultLibraryURL(const LaunchMode& mode, FileOperations& files);

    static std::optional<DecodedLibrary> decodeLibrary(QByteArrayView bytes, QString* errorDescription);
    static QString loadNoticeText(qint64 clearedShortcuts, qint64 droppedExtraFields);

    const QList<Snippet>& snippets() const { return m_snippets; }
    // Every assignment runs the change handling, which keeps the side stores in step and schedules a save.
    void setSnippets(const QList<Snippet>& snippets);
    const std::optional<QString>& saveError() const { return m_saveError; }
    // Seconds since 2001-01-01 UTC.
    const std::optional<double>& lastSavedAt() const { return m_lastSavedAt; }
    bool isDirty() const { return m_isDirty; }
    qint64 draftRevision() const { return m_draftRevision; }
    // Tells everything that shows drafts to refresh.
    void raiseDraftRevision();
    // Runs `operation`, holding back every raise of the draft revision inside it until it ends, and then
    // raises the revision once if any was asked for: whatever shows drafts rescans the library, so one
    // operation must not make it do so once per row.
    void raisingDraftRevisionOnce(const std::function<void()>& operation);
    const QHash<QUuid, QString>& publicationNotes() const { return m_publicationNotes; }
    std::optional<QString> publicationNote(const QUuid& id) const;
    // Sets the note shown for a snippet, or removes it when `note` is none.
    void setPublicationNote(const QUuid& id, const std::optional<QString>& note);
    const QString& fileURL() const { return m_fileURL; }
    const QString& targetURL() const { return m_targetURL; }
    // The file system calls of this store and the stores beside it.
    FileOperations& files() const { return m_files; }
    const std::optional<QString>& unboundNoticeText() const { return m_unboundNoticeText; }
    bool isReadOnly() const { return m_isReadOnly; }

    // The side stores, each created on first use beside `fileURL` and kept for the life of this store.
    UsageStore& usage();
    VersionStore& versions();
    DraftStore& drafts();

    // Appends a new, empty snippet and returns it. Callers refuse this for a read-only library.
    Snippet newSnippet();
    // Deletes the first snippet with the id after its history and draft are marked for deletion and written;
    // with an undo manager the deletion can be undone. When the marks cannot be written, the snippet stays
    // and the status board says why.
    void deleteSnippet(const QUuid& id, UndoManager* undoManager);
    // Marks the history and drafts of the snippets for deletion and writes the marks; false, with a message
    // on the status board, when they could not be written.
    bool purgeHistoryAndDrafts(const QList<Snippet>& snippets);
    // Sets or clears a snippet's draft; a draft equal to the saved text is no draft. With `takingBaseline`,
    // the history first keeps the saved text when this is the snippet's first edit.
    void setDraft(const std::optional<QString>& text, const QUuid& id, bool takingBaseline);
    // In library order, those with a draft that is not waiting to be deleted.
    QList<Snippet> snippetsWithDrafts();
    // The history version the snippet's draft was imported as.
    std::optional<qint64> importedVersion(const QUuid& id);

    void scheduleSave();
    // Writes what is pending, in the order library, history, drafts.
    void flushPendingSave();

signals:
    void snippetsChanged();
    void saveErrorChanged();
    void lastSavedAtChanged();
    void isDirtyChanged();
    void draftRevisionChanged();

private:
    void load();
    void recoverUndecodableLibrary(const QString& decodingError);
    void enterReadOnlyRecoveryFailure(int error);
    void reconcileStores();
    void finishSideStorePurges();
    void snippetsDidSet(const QList<Snippet>& previous);
    void undoDeletion(const Snippet& snippet, qsizetype index, const std::optional<QString>& draft,
                      std::optional<qint64> importedVersion, const QPointer<UndoManager>& undoManager);
    QString deletionFailureMessage(const QList<Snippet>& snippets) const;
    template <typename Store, typename Make> Store& lazyStore(std::unique_ptr<Store>& field, Make make) {
        if (!field)
            field = make();
        return *field;
    }
    void save();
    void setDirty(bool dirty);
    void setSaveError(const std::optional<QString>& error);
    QString quarantineTimestamp() const;

    QList<Snippet> m_snippets;
    std::optional<QString> m_saveError;
    std::optional<double> m_lastSavedAt;
    ScheduledTask m_pendingSave;
    bool m_isDirty = false;
    std::optional<double> m_firstPendingEdit;
    Scheduler& m_scheduler;
    StatusCenter& m_statusCenter;
    FileOperations& m_files;
    std::unique_ptr<UsageStore> m_usage;
    std::unique_ptr<VersionStore> m_versions;
    qint64 m_draftRevision = 0;
    int m_draftRevisionHolds = 0;
    bool m_draftRevisionHeldBack = false;
    QHash<QUuid, QString> m_publicationNotes;
    std::unique_ptr<DraftStore> m_drafts;
    QString m_fileURL;
    QString m_targetURL;
    std::optional<QString> m_unboundNoticeText;
    bool m_isReadOnly = false;
    Purpose m_purpose;
};
