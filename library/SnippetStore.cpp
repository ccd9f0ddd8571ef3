#include "library/SnippetStore.h"

#include "library/DurableWriter.h"
#include "library/SnippetJSON.h"
#include "library/StatusCenter.h"
#include "platform/LiveScheduler.h"
#include "platform/Scheduler.h"
#include "platform/SystemClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
QString newUUIDText() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
} // namespace

SnippetStore::SnippetStore(const QString& fileURL, Scheduler& scheduler, StatusCenter& statusCenter,
                           FileOperations& files, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_statusCenter(statusCenter), m_files(files),
      m_fileURL(fileURL), m_targetURL(FileOperations::resolvingSymbolicLinks(fileURL)) {
    load();
}

SnippetStore& SnippetStore::shared() {
    // Lives for the whole process; never destroyed after the application object is gone.
    static SnippetStore* const store =
        new SnippetStore(defaultLibraryURL(), LiveScheduler::shared(), StatusCenter::shared());
    return *store;
}

QString SnippetStore::defaultLibraryURL() {
    return defaultLibraryURL(QCoreApplication::arguments());
}

QString SnippetStore::defaultLibraryURL(const QStringList& arguments) {
    QString folder;
    if (arguments.contains(QStringLiteral("--selftest"))) {
        // Qt answers "" for a temporary folder that does not exist: fail there rather than create one in "/".
        QString temporary = QDir::tempPath();
        if (temporary.isEmpty())
            temporary = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
        folder = temporary + QStringLiteral("/keyquill-selftest-") + newUUIDText();
        if (const int error = FileOperations::live().createDirectory(folder)) {
            std::fprintf(stderr, "Cannot create temporary store: %s\n",
                         FileOperations::errorDescription(error).toLocal8Bit().constData());
            std::exit(1);
        }
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/Keyquill");
        // A folder that cannot be made shows up as the failure of the first read or write.
        FileOperations::live().createDirectories(folder);
    }
    return folder + QStringLiteral("/snippets.json");
}

std::optional<SnippetStore::DecodedLibrary> SnippetStore::decodeLibrary(QByteArrayView bytes,
                                                                        QString* errorDescription) {
    std::optional<QList<Snippet>> snippets = SnippetJSON::decodeArray(bytes, errorDescription);
    if (!snippets)
        return std::nullopt;
    DecodedLibrary library;
    QSet<QUuid> seenIDs;
    for (Snippet& snippet : *snippets) {
        if (snippet.shortcutValidationMessage()) {
            snippet.keyCode.reset();
            snippet.modifiers.reset();
            ++library.clearedShortcuts;
        }
        if (seenIDs.contains(snippet.id)) {
            do {
                snippet.id = QUuid::createUuid();
            } while (seenIDs.contains(snippet.id));
            ++library.reassignedIDs;
        }
        seenIDs.insert(snippet.id);
        library.droppedExtraFields += snippet.droppedExtraFields;
    }
    library.snippets = std::move(*snippets);
    return library;
}

QString SnippetStore::loadNoticeText(qint64 clearedShortcuts, qint64 droppedExtraFields) {
    QStringList sentences;
    if (clearedShortcuts > 0) {
        const bool one = clearedShortcuts == 1;
        sentences << QString::number(clearedShortcuts) + QStringLiteral(" shortcut") +
                         (one ? QStringLiteral(" in your library uses")
                              : QStringLiteral("s in your library use")) +
                         QStringLiteral(" keys this computer can't register and ") +
                         (one ? QStringLiteral("was") : QStringLiteral("were")) +
                         QStringLiteral(" cleared. Re-record ") +
                         (one ? QStringLiteral("it") : QStringLiteral("them")) +
                         QStringLiteral(" in Settings.");
    }
    if (droppedExtraFields > 0) {
        sentences << QString::number(droppedExtraFields) + QStringLiteral(" unsupported extra field") +
                         (droppedExtraFields == 1 ? QStringLiteral(" was") : QStringLiteral("s were")) +
                         QStringLiteral(" dropped.");
    }
    return sentences.join(QLatin1Char(' '));
}

void SnippetStore::load() {
    std::optional<QString> notice;
    if (m_files.exists(m_targetURL)) {
        QByteArray bytes;
        if (const int error = m_files.readFile(m_targetURL, bytes)) {
            m_isReadOnly = true;
            m_statusCenter.setLastError(
                QStringLiteral("Could not read your snippet library at ") + m_fileURL + QStringLiteral(": ") +
                FileOperations::errorDescription(error) +
                QStringLiteral(" Saving is disabled so the file is not overwritten."));
        } else {
            QString decodingError;
            if (std::optional<DecodedLibrary> library = decodeLibrary(bytes, &decodingError)) {
                m_snippets = library->snippets;
                if (library->clearedShortcuts > 0 || library->droppedExtraFields > 0) {
                    notice = loadNoticeText(library->clearedShortcuts, library->droppedExtraFields);
                    m_statusCenter.setLastError(notice);
                }
                // Otherwise the new ids would change at every launch, taking the usage counts with them.
                if (library->clearedShortcuts > 0 || library->reassignedIDs > 0)
                    scheduleSave();
            } else {
                recoverUndecodableLibrary(decodingError);
            }
        }
    }
    reconcileStores();
    // Taken on only now, so that writing the repaired library while loading does not clear the notice
    // before anyone has read it.
    m_unboundNoticeText = notice;
}

void SnippetStore::recoverUndecodableLibrary(const QString& decodingError) {
    const QString timestamp = quarantineTimestamp();
    QString quarantine = m_targetURL + QStringLiteral(".corrupt-") + timestamp;
    if (m_files.exists(quarantine))
        quarantine += QLatin1Char('.') + newUUIDText();
    if (const int error = m_files.move(m_targetURL, quarantine)) {
        enterReadOnlyRecoveryFailure(error);
        return;
    }
    m_statusCenter.setLastError(QStringLiteral("Could not load snippets: ") + decodingError +
                                QStringLiteral(" Saved the original file at ") + quarantine +
                                QLatin1Char('.'));

    const QString backup = DurableWriter::backupOf(m_targetURL);
    if (!m_files.exists(backup))
        return;
    QByteArray backupBytes;
    if (const int error = m_files.readFile(backup, backupBytes)) {
        enterReadOnlyRecoveryFailure(error);
        return;
    }
    std::optional<DecodedLibrary> library = decodeLibrary(backupBytes, nullptr);
    if (!library) {
        const QString backupQuarantine =
            backup + QStringLiteral(".corrupt-") + timestamp + QLatin1Char('-') + newUUIDText();
        if (const int error = m_files.move(backup, backupQuarantine))
            enterReadOnlyRecoveryFailure(error);
        return;
    }
    if (const int error = DurableWriter::durableWrite(m_files, backupBytes, m_targetURL, false)) {
        enterReadOnlyRecoveryFailure(error);
        return;
    }
    m_snippets = library->snippets;
    QString message = QStringLiteral("Your snippet library was restored from the backup at ") + backup +
                      QStringLiteral(". The corrupt file was saved at ") + quarantine + QLatin1Char('.');
    if (library->clearedShortcuts > 0 || library->droppedExtraFields > 0)
        message += QLatin1Char(' ') + loadNoticeText(library->clearedShortcuts, library->droppedExtraFields);
    m_statusCenter.setLastError(message);
    if (library->clearedShortcuts > 0 || library->reassignedIDs > 0)
        scheduleSave();
}

void SnippetStore::enterReadOnlyRecoveryFailure(int error) {
    m_isReadOnly = true;
    m_statusCenter.setLastError(QStringLiteral("Could not recover unreadable snippets at ") + m_fileURL +
                                QStringLiteral(": ") + FileOperations::errorDescription(error) +
                                QStringLiteral(" Original files are preserved; saving is disabled."));
}

QString SnippetStore::quarantineTimestamp() const {
    const auto milliseconds =
        static_cast<qint64>(std::floor((m_scheduler.now() + SystemClock::referenceDateOffset) * 1000.0));
    return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC),
                                 QStringLiteral("yyyy-MM-dd'T'HH-mm-ss.zzz'Z'"));
}

void SnippetStore::reconcileStores() {
    if (m_isReadOnly)
        return;
    finishSideStorePurges();
    flushPendingSave();
}

void SnippetStore::finishSideStorePurges() {
    // The version and draft stores finish deletions that a quit interrupted here, once they exist.
}

void SnippetStore::setSnippets(const QList<Snippet>& snippets) {
    m_snippets = snippets;
    emit snippetsChanged();
    snippetsDidSet();
}

void SnippetStore::snippetsDidSet() {
    scheduleSave();
}

void SnippetStore::scheduleSave() {
    setDirty(true);
    const double now = m_scheduler.uptime();
    if (!m_firstPendingEdit) {
        m_firstPendingEdit = now;
    } else if (now - *m_firstPendingEdit >= saveLimit) {
        flushPendingSave();
        return;
    }
    m_pendingSave.cancel();
    m_pendingSave = m_scheduler.after(saveDebounce, [store = QPointer<SnippetStore>(this)] {
        if (store)
            store->flushPendingSave();
    });
}

void SnippetStore::flushPendingSave() {
    m_pendingSave.cancel();
    m_pendingSave = ScheduledTask();
    m_firstPendingEdit.reset();
    if (m_isDirty)
        save();
}

void SnippetStore::save() {
    if (m_isReadOnly) {
        setSaveError(QStringLiteral("Saving is disabled because your snippet library could not be loaded."));
        return;
    }
    const bool sortedKeys = std::any_of(m_snippets.cbegin(), m_snippets.cend(),
                                        [](const Snippet& snippet) { return !snippet.extraFields.empty(); });
    const QByteArray bytes = SnippetJSON::encodeArray(m_snippets, sortedKeys);
    // Only the first save of a launch keeps the file as it was before this launch wrote it.
    const bool refreshBackup = !m_lastSavedAt.has_value();
    if (const int error = DurableWriter::durableWrite(m_files, bytes, m_targetURL, refreshBackup)) {
        setSaveError(FileOperations::errorDescription(error));
        return;
    }
    setDirty(false);
    setSaveError(std::nullopt);
    m_lastSavedAt = m_scheduler.now();
    emit lastSavedAtChanged();
    if (m_unboundNoticeText) {
        if (m_statusCenter.lastError() == m_unboundNoticeText)
            m_statusCenter.setLastError(std::nullopt);
        m_unboundNoticeText.reset();
    }
}

void SnippetStore::setDirty(bool dirty) {
    m_isDirty = dirty;
    emit isDirtyChanged();
}

void SnippetStore::setSaveError(const std::optional<QString>& error) {
    if (m_saveError == error)
        return;
    m_saveError = error;
    emit saveErrorChanged();
}
