#pragma once

#include "library/FileOperations.h"
#include "library/Snippet.h"
#include "platform/ScheduledTask.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

class Scheduler;
class StatusCenter;

// The snippet library: the list in memory and the file "snippets.json" it is loaded from and saved to.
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

    // Loads the library at `fileURL` (a path).
    SnippetStore(const QString& fileURL, Scheduler& scheduler, StatusCenter& statusCenter,
                 FileOperations& files = FileOperations::live(), QObject* parent = nullptr);

    static SnippetStore& shared();
    // "snippets.json" in the Keyquill data folder, which is created; with "--selftest" among the arguments,
    // in a new temporary folder.
    static QString defaultLibraryURL();
    static QString defaultLibraryURL(const QStringList& arguments);

    static std::optional<DecodedLibrary> decodeLibrary(QByteArrayView bytes, QString* errorDescription);
    static QString loadNoticeText(qint64 clearedShortcuts, qint64 droppedExtraFields);

    const QList<Snippet>& snippets() const { return m_snippets; }
    void setSnippets(const QList<Snippet>& snippets);
    const std::optional<QString>& saveError() const { return m_saveError; }
    // Seconds since 2001-01-01 UTC.
    const std::optional<double>& lastSavedAt() const { return m_lastSavedAt; }
    bool isDirty() const { return m_isDirty; }
    qint64 draftRevision() const { return m_draftRevision; }
    const QHash<QUuid, QString>& publicationNotes() const { return m_publicationNotes; }
    const QString& fileURL() const { return m_fileURL; }
    const QString& targetURL() const { return m_targetURL; }
    const std::optional<QString>& unboundNoticeText() const { return m_unboundNoticeText; }
    bool isReadOnly() const { return m_isReadOnly; }

    void scheduleSave();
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
    void snippetsDidSet();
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
    qint64 m_draftRevision = 0;
    QHash<QUuid, QString> m_publicationNotes;
    QString m_fileURL;
    QString m_targetURL;
    std::optional<QString> m_unboundNoticeText;
    bool m_isReadOnly = false;
};
