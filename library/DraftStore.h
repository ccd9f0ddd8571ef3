#pragma once

#include "library/FileOperations.h"
#include "library/SideFileStore.h"
#include "library/Snippet.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <optional>

class StatusCenter;

// Unsaved drafts of snippet texts, kept in "drafts.json" beside the library so they survive a restart.
// The library store owns one, relays its changes through `onChange` and saves it in its flush.
// A file that could neither be read nor recovered leaves the store unwritable until the program quits.
class DraftStore {
public:
    struct File {
        qint64 schemaVersion = 1;
        // Upper-case UUID text of a snippet id → its draft. A snippet has a draft exactly when it has an
        // entry.
        QMap<QString, QString> snippets;
        // UUID text → number of the history version the draft was imported as; every key has a draft.
        std::optional<QMap<QString, qint64>> importedVersions;
        // Ids whose drafts are hidden until they are purged.
        QSet<QUuid> pendingPurge;

        bool operator==(const File&) const = default;
    };

    // Loads the drafts file at `fileURL` (a path), recovering an undecodable one from its backup.
    DraftStore(const QString& fileURL, StatusCenter& statusCenter, FileOperations& files);
    DraftStore(const DraftStore&) = delete;
    DraftStore& operator=(const DraftStore&) = delete;

    // The form ids take as keys of the file.
    static QString uuidText(const QUuid& id);
    // Nothing when the bytes are not a drafts file or break one of its rules.
    static std::optional<File> decodeFile(QByteArrayView bytes);

    // None while the id waits to be purged.
    std::optional<QString> draft(const QUuid& id) const;
    // The ids with an entry among the drafts, pending purge or not: read from the few drafts, where asking
    // for each snippet's id would format every one.
    QSet<QUuid> idsWithDraftEntries() const;
    // Sets the draft, or removes it (with its imported-version number) when `text` is none.
    void setDraft(const std::optional<QString>& text, const QUuid& id);
    // Records the number of the imported version a draft is based on, or forgets it when `number` is none.
    void setImportedVersion(std::optional<qint64> number, const QUuid& id);
    // Drops drafts that equal their snippet's saved text, with their imported numbers.
    void dropDraftsEqualToSaved(const QList<Snippet>& snippets);
    // Hides the id's draft until it is purged. The caller has checked that the store is writable.
    void markPendingPurge(const QUuid& id);
    // Marks them all and tells of the change once.
    void markPendingPurge(const QList<QUuid>& ids);
    // Purges the drafts of pending ids that have left the library; the next save finishes the purge.
    void finishPurge(const QSet<QUuid>& idsInLibrary);
    // Ids of snippets in the list stop waiting to be purged.
    void reconcile(const QList<Snippet>& snippets);
    // Writes the drafts when something changed; failures are reported in `saveError` and the status board.
    void save();

    // A draft that just became its snippet's saved text; it is still written until the library file holding
    // that text has been written.
    void publishDraft(const QUuid& id, const QString& text);
    // After the library was written: the published drafts are no longer needed in the drafts file.
    void clearPublishedDrafts();

    const File& data() const { return m_data; }
    bool isWritable() const { return m_file.writable(); }
    const std::optional<QString>& saveError() const { return m_file.saveError(); }
    const QString& fileURL() const { return m_file.fileURL(); }
    bool dirty() const { return m_file.dirty(); }
    const QHash<QUuid, QString>& publishedDrafts() const { return m_publishedDrafts; }
    void setOnChange(std::function<void()> onChange) { m_file.setOnChange(std::move(onChange)); }

private:
    void load();
    // Removes drafts of these ids from the quarantined copies of the file; problems only go to the board.
    void scrubQuarantines(const QSet<QUuid>& ids);
    // Returns the error of the failing step, or an empty text.
    QString scrubQuarantine(const QString& path, const QStringList& keys);

    SideFileStore m_file;
    File m_data;
    QHash<QUuid, QString> m_publishedDrafts;
    QSet<QUuid> m_quarantinePurge;
};
