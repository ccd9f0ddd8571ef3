#pragma once

#include "library/FileOperations.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

class StatusCenter;

// What the history and drafts stores share about their file beside the library: loading with recovery from
// the backup, the save flags and the order of the save steps, and the reports of both to the status board.
class SideFileStore {
public:
    // The words of the board's messages for one kind of file.
    struct Texts {
        // "snippet drafts"
        QString subject;
        // The backup's file name as the recovery message gives it.
        QString backupName;
        // Ends the message when an undecodable file was removed.
        QString unchangedAfterRemoval;
        // Ends the message of a failed read or write.
        QString separateAfterFailure;
        // A failed recovery also names the quarantined copy.
        bool namesQuarantineWhenRecoveryFails = false;
    };

    // The steps of one save; `purgedContent` is only asked for when a purge is finishing.
    struct SaveSteps {
        std::function<QByteArray()> content;
        // The content less the finished purge's pending ids.
        std::function<QByteArray()> purgedContent;
        // Runs after the main write; returns 0 or the errno value of its failure.
        std::function<int()> afterWrite;
        // The purged content is written and backed up: the caller drops the completed ids from its pending
        // ones.
        std::function<void()> purgeWritten;
        // Every step succeeded; runs before the save error is cleared.
        std::function<void()> saved;
    };

    SideFileStore(const QString& fileURL, Texts texts, StatusCenter& statusCenter, FileOperations& files);
    SideFileStore(const SideFileStore&) = delete;
    SideFileStore& operator=(const SideFileStore&) = delete;

    // `decode` tells whether the bytes decode and keeps what it decoded; `writeBack` writes the last decoded
    // content over the file. True when the last decoded content is now the store's content.
    bool load(const std::function<bool(const QByteArray&)>& decode, const std::function<int()>& writeBack);
    // Runs the steps when the store is dirty and writable. Any failure leaves the flags set, so the next save
    // repeats every step.
    void save(const SaveSteps& steps);

    // Returns 0 or the errno value of the failing step.
    int write(const QByteArray& bytes, const QString& path, bool rotateBackup);
    // Puts a failure of a read or write in `saveError` and on the status board, where the next good save
    // takes it off again unless another message has replaced it.
    void report(int error);
    // Something must be written: sets dirty() and calls the change callback.
    void markChanged();

    const QString& fileURL() const { return m_fileURL; }
    FileOperations& files() { return m_files; }
    StatusCenter& statusCenter() { return m_statusCenter; }
    const std::optional<QString>& saveError() const { return m_saveError; }
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    void setOnSaveErrorChange(std::function<void()> onSaveErrorChange) {
        m_onSaveErrorChange = std::move(onSaveErrorChange);
    }
    bool dirty() const { return m_dirty; }
    void setDirty() { m_dirty = true; }
    bool writable() const { return m_writable; }
    // No backup may keep the content as it was: the next save writes the new content over the backup first.
    bool scrubBackups() const { return m_scrubBackups; }
    void requestBackupScrub() { m_scrubBackups = true; }
    // Pending ids whose purge the next save finishes.
    const QSet<QUuid>& completedPurge() const { return m_completedPurge; }
    void setCompletedPurge(const QSet<QUuid>& ids) { m_completedPurge = ids; }
    void keepPending(const QUuid& id) { m_completedPurge.remove(id); }

private:
    void setSaveError(const std::optional<QString>& error);

    QString m_fileURL;
    Texts m_texts;
    StatusCenter& m_statusCenter;
    FileOperations& m_files;
    std::optional<QString> m_saveError;
    // The board's message of the last failure reported, until a save succeeds.
    std::optional<QString> m_reportedFailure;
    std::function<void()> m_onChange = [] {};
    std::function<void()> m_onSaveErrorChange = [] {};
    bool m_dirty = false;
    bool m_writable = true;
    bool m_savedThisLaunch = false;
    bool m_scrubBackups = false;
    QSet<QUuid> m_completedPurge;
};
