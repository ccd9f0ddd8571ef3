/*
 * Stands between a store's content and its file: loading decides whether saving is allowed at all,
 * and saving writes only changed content. A failed save leaves the pending flags set, so the next
 * call goes through all steps again. Failures go both to the save error and to the status centre,
 * and the text sent there is remembered so that a later complete save can withdraw it.
 */
#include "library/SideFileStore.h"

#include "library/DurableWriter.h"
#include "library/SideFileLoader.h"
#include "library/StatusCenter.h"

SideFileStore::SideFileStore(const QString& fileURL, Texts texts, StatusCenter& statusCenter,
                             FileOperations& files)
    : m_fileURL(fileURL), m_texts(std::move(texts)), m_statusCenter(statusCenter), m_files(files) {}

// True means that `decode` holds content, from the file or its backup; false means the store has
// none from disk.
bool SideFileStore::load(const std::function<bool(const QByteArray&)>& decode,
                         const std::function<int()>& writeBack) {
    const SideFileLoader::Result result = SideFileLoader::load(m_files, m_fileURL, decode, writeBack);
    switch (result.outcome) {
    case SideFileLoader::Outcome::Missing:
        return false;
    case SideFileLoader::Outcome::Decoded:
        return true;
    case SideFileLoader::Outcome::RestoredFromBackup:
        // The backup already holds this content; the first save must not replace it.
        m_savedThisLaunch = true;
        m_statusCenter.setLastError(
            QStringLiteral("Recovered ") + m_texts.subject + QStringLiteral(" from ") + m_texts.backupName +
            QStringLiteral(". The original was saved at ") + result.quarantinePath + QLatin1Char('.'));
        return true;
    case SideFileLoader::Outcome::Removed:
        m_statusCenter.setLastError(QStringLiteral("Could not load ") + m_texts.subject +
                                    QStringLiteral(". The original was saved at ") + result.quarantinePath +
                                    QStringLiteral(". ") + m_texts.unchangedAfterRemoval);
        return false;
    case SideFileLoader::Outcome::ReadFailed:
    case SideFileLoader::Outcome::QuarantineFailed:
        // The file may still hold good data that could not be read or put aside, so later saves
        // must not replace it.
        m_writable = false;
        report(result.error);
        return false;
    case SideFileLoader::Outcome::RecoveryFailed:
        m_writable = false;
        report(result.error);
        // Takes the place of the message report() has just set, so the one shown names where the
        // original is.
        if (m_texts.namesQuarantineWhenRecoveryFails) {
            m_statusCenter.setLastError(QStringLiteral("Could not recover ") + m_texts.subject +
                                        QStringLiteral(". The original was saved at ") +
                                        result.quarantinePath + QLatin1Char('.'));
        }
        return false;
    }
    return false;
}

// The order matters: backup first if it must be scrubbed, then the file, then the follow-up steps,
// and the flags last. Each early return keeps m_dirty set.
void SideFileStore::save(const SaveSteps& steps) {
    if (!m_dirty || !m_writable)
        return;
    const QByteArray content = steps.content();
    // The new content goes straight over the backup. Rotation is off here, and also for the file
    // below, where it would copy the old file into the backup just scrubbed.
    if (m_scrubBackups) {
        if (const int error = write(content, DurableWriter::backupOf(m_fileURL), false)) {
            report(error);
            return;
        }
    }
    // Only the first successful save after a launch rotates, so the backup keeps the content from
    // before that launch instead of the previous save.
    if (const int error = write(content, m_fileURL, !m_savedThisLaunch && !m_scrubBackups)) {
        report(error);
        return;
    }
    // Set before the follow-up steps: if one fails, the repeated save must not rotate the content
    // just written into the backup.
    m_savedThisLaunch = true;
    if (steps.afterWrite) {
        if (const int error = steps.afterWrite()) {
            report(error);
            return;
        }
    }
    // A completed purge takes a second write without the purged content, and the backup is then
    // made a copy of that file. purgeWritten is called only when both are done.
    if (!m_completedPurge.isEmpty()) {
        if (const int error = write(steps.purgedContent(), m_fileURL, false)) {
            report(error);
            return;
        }
        if (const int error = DurableWriter::refreshBackup(m_files, m_fileURL)) {
            report(error);
            return;
        }
        steps.purgeWritten();
    }
    m_completedPurge.clear();
    m_scrubBackups = false;
    m_dirty = false;
    if (steps.saved)
        steps.saved();
    setSaveError(std::nullopt);
    // Everything is written now: a failure still shown is over.
    if (m_reportedFailure && m_statusCenter.lastError() == m_reportedFailure)
        m_statusCenter.setLastError(std::nullopt);
    m_reportedFailure.reset();
}

int SideFileStore::write(const QByteArray& bytes, const QString& path, bool rotateBackup) {
    return DurableWriter::durableWrite(m_files, bytes, path, rotateBackup);
}

void SideFileStore::report(int error) {
    setSaveError(FileOperations::errorDescription(error));
    m_reportedFailure = QStringLiteral("Could not save or load ") + m_texts.subject + QStringLiteral(": ") +
                        FileOperations::errorText(error) + QStringLiteral(". ") +
                        m_texts.separateAfterFailure;
    m_statusCenter.setLastError(m_reportedFailure);
}

void SideFileStore::markChanged() {
    m_dirty = true;
    m_onChange();
}

// The new value is stored before the callback runs, so a listener that reads it sees the current
// state. An equal value causes no call.
void SideFileStore::setSaveError(const std::optional<QString>& error) {
    if (m_saveError == error)
        return;
    m_saveError = error;
    m_onSaveErrorChange();
}
