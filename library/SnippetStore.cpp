/*
 * Holds a list of snippets in memory and keeps it in step with a JSON file and with usage, history
 * and draft stores in the same folder. The constructor loads and repairs the library; a file that
 * does not decode is set aside and its backup tried, and a failure on the way turns on a read-only
 * flag that save() obeys. Later list changes pass through setSnippets, which updates the side
 * stores and then schedules a debounced save. flushPendingSave writes the library before the
 * history and drafts, and a dirty flag left by a failed library save holds back the history.
 * Deletion marks must be written while the snippet is still listed; only then does it leave the
 * list.
 */
#include "library/SnippetStore.h"

#include "library/CanonicalText.h"
#include "library/DurableWriter.h"
#include "library/SnippetJSON.h"
#include "library/StatusCenter.h"
#include "library/UuidText.h"
#include "platform/Scheduler.h"
#include "platform/SystemClock.h"
#include "platform/UndoManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
// Registered for the deletion and again while it is undone, so undo and redo carry the same name.
const QString deleteActionName = QStringLiteral("Delete Snippet");

QString newUUIDText() {
    return UuidText::format(QUuid::createUuid());
}

// Gives the position of the first match, or -1 when the id is not in the list.
qsizetype indexOf(const QList<Snippet>& snippets, const QUuid& id) {
    const auto found = std::find_if(snippets.cbegin(), snippets.cend(),
                                    [&](const Snippet& snippet) { return snippet.id == id; });
    return found == snippets.cend() ? -1 : found - snippets.cbegin();
}

// Two absent drafts count as the same, and an absent one differs from an empty text. The texts are
// dereferenced only when both are present.
bool sameDraft(const std::optional<QString>& left, const std::optional<QString>& right) {
    return left.has_value() == right.has_value() && (!left || CanonicalText::equal(*left, *right));
}
} // namespace

// Reads and writes of the library go to the path with symbolic links resolved, while the side
// stores sit beside the path as given. Signals emitted during load() have no receivers yet, so its
// problems are reported through the status center.
SnippetStore::SnippetStore(const QString& fileURL, Scheduler& scheduler, StatusCenter& statusCenter,
                           FileOperations& files, Purpose purpose, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_statusCenter(statusCenter), m_files(files),
      m_fileURL(fileURL), m_targetURL(FileOperations::resolvingSymbolicLinks(fileURL)), m_purpose(purpose) {
    load();
}

QString SnippetStore::defaultLibraryURL(const LaunchMode& mode, FileOperations& files) {
    QString folder;
    if (mode.selfTest) {
        // Qt answers "" for a temporary folder that does not exist: fail there rather than create one in "/".
        QString temporary = QDir::tempPath();
        // With an empty path the folder would land directly under "/"; TMPDIR, or /tmp when that
        // is unset, is put in front instead.
        if (temporary.isEmpty())
            temporary = qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp"));
        folder = temporary + QStringLiteral("/keyquill-selftest-") + newUUIDText();
        // A self-test has no use for a store without its folder, so the process ends here with
        // status 1.
        if (const int error = files.createDirectory(folder)) {
            std::fprintf(stderr, "Cannot create temporary store: %s\n",
                         FileOperations::errorDescription(error).toLocal8Bit().constData());
            std::exit(1);
        }
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/Keyquill");
        // A folder that cannot be made shows up as the failure of the first read or write.
        files.createDirectories(folder);
    }
    return folder + QStringLiteral("/snippets.json");
}

// Yields nothing only when the array itself does not decode. Faults of a single snippet are
// repaired in place and counted, so the caller can decide whether to show a notice and whether to
// write the result back.
std::optional<SnippetStore::DecodedLibrary> SnippetStore::decodeLibrary(QByteArrayView bytes,
                                                                        QString* errorDescription) {
    std::optional<QList<Snippet>> snippets = SnippetJSON::decodeArray(bytes, errorDescription);
    if (!snippets)
        return std::nullopt;
    DecodedLibrary library;
    QSet<QUuid> seenIDs;
    for (Snippet& snippet : *snippets) {
        // Key code and modifiers are cleared together, so no half of a rejected shortcut stays
        // behind.
        if (snippet.shortcutValidationMessage()) {
            snippet.keyCode.reset();
            snippet.modifiers.reset();
            ++library.clearedShortcuts;
        }
        // The first snippet with an id keeps it. For the ids A, A, B the second A gets a fresh id
        // C, the result is A, C, B and reassignedIDs is 1.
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

// Builds up to two sentences and is empty when both counts are zero. For 1 and 2 it gives "1
// shortcut in your library uses keys this computer can't register and was cleared. Re-record it in
// Settings. 2 unsupported extra fields were dropped."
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

// A missing file is no error: the list stays empty and the library can be written.
void SnippetStore::load() {
    std::optional<QString> notice;
    if (m_files.exists(m_targetURL)) {
        QByteArray bytes;
        const int error = m_files.readFile(m_targetURL, bytes);
        if (error == FileOperations::fileTooLarge) {
            // Too large to be a library: set aside unread, as a file that does not decode.
            recoverUndecodableLibrary(FileOperations::errorDescription(error));
        } else if (error != 0) {
            // The file may be intact although it could not be read, so it is left in place and
            // save() is blocked for the life of this object.
            m_isReadOnly = true;
            m_statusCenter.setLastError(
                QStringLiteral("Could not read your snippet library at ") + m_fileURL + QStringLiteral(": ") +
                FileOperations::errorDescription(error) +
                QStringLiteral(" Saving is disabled so the file is not overwritten."));
        } else {
            QString decodingError;
            if (std::optional<DecodedLibrary> library = decodeLibrary(bytes, &decodingError)) {
                m_snippets = library->snippets;
                // Dropped fields produce a notice but do not by themselves schedule a save, so the
                // file keeps them until something else causes a write. Reassigned ids do the
                // reverse: they are written back without a notice.
                if (library->clearedShortcuts > 0 || library->droppedExtraFields > 0) {
                    notice = loadNoticeText(library->clearedShortcuts, library->droppedExtraFields);
                    m_statusCenter.setLastError(notice);
                }
                // Otherwise the new ids would change at every launch, taking the usage counts with them.
                if (library->clearedShortcuts > 0 || library->reassignedIDs > 0)
                    scheduleSave();
            } else if (m_purpose == Purpose::reportOnly) {
                m_statusCenter.setLastError(
                    QStringLiteral("Could not load snippets: ") + decodingError +
                    QStringLiteral(" The file is left as it is until Keyquill starts."));
            } else {
                recoverUndecodableLibrary(decodingError);
            }
        }
    }
    // For a writable library this flushes at once, so a repair scheduled above is written before
    // the constructor returns and does not wait for the debounce.
    reconcileStores();
    // Taken on only now, so that writing the repaired library while loading does not clear the notice
    // before anyone has read it.
    m_unboundNoticeText = notice;
}

// Moves the undecodable file aside, then tries to put its backup in its place. Without a usable
// backup the list stays empty and writable, because the original lives on under another name; a
// file operation that fails makes the library read-only instead.
void SnippetStore::recoverUndecodableLibrary(const QString& decodingError) {
    const QString timestamp = quarantineTimestamp();
    // The name looks like "snippets.json.corrupt-2024-05-01T10-20-30.123Z"; if that is taken, a
    // dot and a new UUID are added so that an earlier quarantined file is not replaced.
    QString quarantine = m_targetURL + QStringLiteral(".corrupt-") + timestamp;
    if (m_files.exists(quarantine))
        quarantine += QLatin1Char('.') + newUUIDText();
    // This has to succeed before anything is written to the library path. If it fails, the file is
    // still there and must not be overwritten.
    if (const int error = m_files.move(m_targetURL, quarantine)) {
        enterReadOnlyRecoveryFailure(error);
        return;
    }
    // Set before the backup is looked at, so this message stands when there is no backup or the
    // backup does not decode either. A restored backup or a later failure replaces it.
    m_statusCenter.setLastError(QStringLiteral("Could not load snippets: ") + decodingError +
                                QStringLiteral(" Saved the original file at ") + quarantine +
                                QLatin1Char('.'));

    const QString backup = DurableWriter::backupOf(m_targetURL);
    if (!m_files.exists(backup))
        return;
    QByteArray backupBytes;
    const int backupError = m_files.readFile(backup, backupBytes);
    // A backup that is too large is handled below as one that does not decode. Other read errors
    // stop here, since the backup could still be good and should stay where it is.
    if (backupError != 0 && backupError != FileOperations::fileTooLarge) {
        enterReadOnlyRecoveryFailure(backupError);
        return;
    }
    std::optional<DecodedLibrary> library =
        backupError == 0 ? decodeLibrary(backupBytes, nullptr) : std::nullopt;
    if (!library) {
        // The shared timestamp shows which quarantined library this backup belongs to, and the
        // UUID makes the name unique without an existence check.
        const QString backupQuarantine =
            backup + QStringLiteral(".corrupt-") + timestamp + QLatin1Char('-') + newUUIDText();
        if (const int error = m_files.move(backup, backupQuarantine))
            enterReadOnlyRecoveryFailure(error);
        return;
    }
    // The backup's bytes are written back unchanged, and the list is taken over only after that
    // succeeds. The last argument is the one save() passes as refreshBackup; here the backup is
    // the source and is not to be refreshed.
    if (const int error = DurableWriter::durableWrite(m_files, backupBytes, m_targetURL, false)) {
        enterReadOnlyRecoveryFailure(error);
        return;
    }
    m_snippets = library->snippets;
    QString message = QStringLiteral("Your snippet library was restored from the backup at ") + backup +
                      QStringLiteral(". The corrupt file was saved at ") + quarantine + QLatin1Char('.');
    if (library->clearedShortcuts > 0 || library->droppedExtraFields > 0)
        message += QLatin1Char(' ') + loadNoticeText(library->clearedShortcuts, library->droppedExtraFields);
    // load() does not record this text in m_unboundNoticeText, so the first successful save leaves
    // it on the board.
    m_statusCenter.setLastError(message);
    if (library->clearedShortcuts > 0 || library->reassignedIDs > 0)
        scheduleSave();
}

// From here on save() refuses to write. The message replaces whatever recovery had reported
// before.
void SnippetStore::enterReadOnlyRecoveryFailure(int error) {
    m_isReadOnly = true;
    m_statusCenter.setLastError(QStringLiteral("Could not recover unreadable snippets at ") + m_fileURL +
                                QStringLiteral(": ") + FileOperations::errorDescription(error) +
                                QStringLiteral(" Original files are preserved; saving is disabled."));
}

// The offset turns the scheduler's time, counted from 2001, into Unix seconds, and the floor cuts
// to whole milliseconds: a sum of 1700000000.1239 becomes 1700000000123 and prints as
// 2023-11-14T22-13-20.123Z. Hyphens replace the colons of the time because the text goes into file
// names, and the C locale keeps it independent of user settings.
QString SnippetStore::quarantineTimestamp() const {
    const auto milliseconds =
        static_cast<qint64>(std::floor((m_scheduler.now() + SystemClock::referenceDateOffset) * 1000.0));
    return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC),
                                 QStringLiteral("yyyy-MM-dd'T'HH-mm-ss.zzz'Z'"));
}

// After a failed read the list is empty without meaning that the snippets were deleted, so the
// side stores must not be compared with it.
void SnippetStore::reconcileStores() {
    if (m_isReadOnly || m_purpose == Purpose::reportOnly)
        return;
    finishSideStorePurges();
    flushPendingSave();
}

void SnippetStore::finishSideStorePurges() {
    // Deletions that a quit interrupted are carried out now that the library is known.
    const QSet<QUuid> ids = Snippet::idsOf(m_snippets);
    // Both stores are given the ids still in the library, which is what tells a deletion that took
    // place from one that was only marked.
    versions().finishPurge(ids);
    DraftStore& draftStore = drafts();
    draftStore.finishPurge(ids);
    draftStore.dropDraftsEqualToSaved(m_snippets);
}

// Unlike the other two side stores, this one gets no change callback here, so a change in it does
// not schedule a library save.
UsageStore& SnippetStore::usage() {
    return lazyStore(m_usage, [this] {
        return std::make_unique<UsageStore>(QFileInfo(m_fileURL).dir().filePath(QStringLiteral("usage.json")),
                                            m_scheduler, m_files);
    });
}

VersionStore& SnippetStore::versions() {
    return lazyStore(m_versions, [this] {
        auto store = std::make_unique<VersionStore>(FileOperations::folderOf(m_fileURL) +
                                                        QStringLiteral("/versions.json"),
                                                    m_scheduler, m_statusCenter, m_files);
        // The history is written by flushPendingSave, so a change in it has to schedule one. The
        // QPointer turns the callback into a no-op once this object is gone.
        store->setOnChange([library = QPointer<SnippetStore>(this)] {
            if (library)
                library->scheduleSave();
        });
        return store;
    });
}

DraftStore& SnippetStore::drafts() {
    return lazyStore(m_drafts, [this] {
        auto store = std::make_unique<DraftStore>(
            FileOperations::folderOf(m_fileURL) + QStringLiteral("/drafts.json"), m_statusCenter, m_files);
        store->setOnChange([library = QPointer<SnippetStore>(this)] {
            if (!library)
                return;
            // The revision goes up at once, or is noted when a hold is active, while the write
            // waits for the debounce.
            library->raiseDraftRevision();
            library->scheduleSave();
        });
        return store;
    });
}

// While a hold is active the request is only noted; raisingDraftRevisionOnce passes it on when the
// outermost hold ends.
void SnippetStore::raiseDraftRevision() {
    if (m_draftRevisionHolds > 0) {
        m_draftRevisionHeldBack = true;
        return;
    }
    ++m_draftRevision;
    emit draftRevisionChanged();
}

// Calls can nest. An inner call brings the count from 2 to 1 and returns before touching the noted
// request; the outer one reaches 0, clears the note and raises once, so three requests inside add
// 1 to the revision.
void SnippetStore::raisingDraftRevisionOnce(const std::function<void()>& operation) {
    ++m_draftRevisionHolds;
    operation();
    if (--m_draftRevisionHolds > 0 || !std::exchange(m_draftRevisionHeldBack, false))
        return;
    raiseDraftRevision();
}

std::optional<QString> SnippetStore::publicationNote(const QUuid& id) const {
    const auto note = m_publicationNotes.constFind(id);
    if (note == m_publicationNotes.cend())
        return std::nullopt;
    return *note;
}

// Notes live in memory only: save() does not write them, and setDraft removes one when the draft
// changes.
void SnippetStore::setPublicationNote(const QUuid& id, const std::optional<QString>& note) {
    if (note)
        m_publicationNotes.insert(id, *note);
    else
        m_publicationNotes.remove(id);
}

// Receivers of snippetsChanged already see the new list, but the side stores are still in their
// previous state until snippetsDidSet has run.
void SnippetStore::setSnippets(const QList<Snippet>& snippets) {
    const QList<Snippet> previous = std::exchange(m_snippets, snippets);
    emit snippetsChanged();
    snippetsDidSet(previous);
}

// Drafts that match their new saved text are published first, before the stores are reconciled
// with the list. The save comes last, so it covers what the stores changed here.
void SnippetStore::snippetsDidSet(const QList<Snippet>& previous) {
    DraftStore& draftStore = drafts();
    const auto publishIfDraftBecameText = [&](const Snippet& snippet) {
        // A draft marked for deletion is on its way out and must not be published.
        if (draftStore.data().pendingPurge.contains(snippet.id))
            return;
        // The draft became the saved text: it stays in the drafts file until the library holding it is
        // written.
        const auto draft = draftStore.data().snippets.constFind(DraftStore::uuidText(snippet.id));
        if (draft != draftStore.data().snippets.cend() && CanonicalText::equal(*draft, snippet.text))
            draftStore.publishDraft(snippet.id, snippet.text);
    };
    // An edit in place (the usual case, once per keystroke in a name) needs no lookup by id.
    if (Snippet::sameIDsInOrder(previous, m_snippets)) {
        for (qsizetype index = 0; index < m_snippets.size(); ++index) {
            // An unchanged QString usually shares its buffer between the two lists, so equal data
            // pointers settle the matter without reading the text.
            const QString& before = previous.at(index).text;
            const QString& now = m_snippets.at(index).text;
            // Most texts are still the very same string.
            if (before.constData() != now.constData() && !CanonicalText::equal(before, now))
                publishIfDraftBecameText(m_snippets.at(index));
        }
    } else {
        // When an id occurs twice the first text is kept, matching how indexOf picks a snippet.
        // Snippets without an earlier text count as changed below.
        QHash<QUuid, QString> previousTexts;
        previousTexts.reserve(previous.size());
        for (const Snippet& snippet : previous) {
            if (!previousTexts.contains(snippet.id))
                previousTexts.insert(snippet.id, snippet.text);
        }
        for (const Snippet& snippet : std::as_const(m_snippets)) {
            const auto before = previousTexts.constFind(snippet.id);
            if (before == previousTexts.cend() || !CanonicalText::equal(*before, snippet.text))
                publishIfDraftBecameText(snippet);
        }
    }
    usage().sync(m_snippets);
    versions().reconcile(previous, m_snippets);
    draftStore.reconcile(m_snippets);
    // Drafts of deleted snippets go as soon as the snippets have left the list.
    if (!draftStore.data().pendingPurge.isEmpty()) {
        const QSet<QUuid> ids = Snippet::idsOf(m_snippets);
        // Works on a copy of the marks. Marks for A and B with only A listed leave B, so the purge
        // runs; if both were still listed, nothing would be left and it would be skipped.
        if (!QSet<QUuid>(draftStore.data().pendingPurge).subtract(ids).isEmpty())
            draftStore.finishPurge(ids);
    }
    scheduleSave();
}

Snippet SnippetStore::newSnippet() {
    const Snippet snippet = Snippet::makeNew();
    // The list is copied and assigned as a whole because appending to m_snippets directly would
    // bypass the signal and the change handling.
    QList<Snippet> snippets = m_snippets;
    snippets.append(snippet);
    setSnippets(snippets);
    return snippet;
}

// First phase of a deletion: it leaves the list itself alone, and the caller removes the snippets
// only after a true result.
bool SnippetStore::purgeHistoryAndDrafts(const QList<Snippet>& snippets) {
    if (snippets.isEmpty())
        return true;
    VersionStore& versionStore = versions();
    DraftStore& draftStore = drafts();
    // Both stores are checked before either is marked, so one that cannot be written does not
    // leave marks in the other alone.
    if (versionStore.writable() && draftStore.isWritable()) {
        QList<QUuid> ids;
        ids.reserve(snippets.size());
        for (const Snippet& snippet : snippets)
            ids.append(snippet.id);
        raisingDraftRevisionOnce([&] {
            versionStore.markPendingPurge(ids);
            draftStore.markPendingPurge(ids);
        });
        // The marks have to be on disk before the snippets leave the list. If the program quits in
        // between, finishSideStorePurges finds them at the next load.
        flushPendingSave();
        // A failed library save leaves the dirty flag set, and flushPendingSave then skips the
        // history, so the flag is tested along with the errors of both stores.
        if (!m_isDirty && !versionStore.saveError() && !draftStore.saveError())
            return true;
        // The snippets are still in the list, so reconciling with it takes their marks away again.
        versionStore.reconcile(m_snippets, m_snippets);
        draftStore.reconcile(m_snippets);
    }
    m_statusCenter.setLastError(deletionFailureMessage(snippets));
    return false;
}

// The label is read only for a list of exactly one; three snippets give "Couldn't delete 3
// snippets: their snippet history couldn't be updated. The snippets were kept."
QString SnippetStore::deletionFailureMessage(const QList<Snippet>& snippets) const {
    const bool one = snippets.size() == 1;
    const QString subject = one ? QStringLiteral("“") + snippets.first().displayLabel() + QStringLiteral("”")
                                : QString::number(snippets.size()) + QStringLiteral(" snippets");
    return QStringLiteral("Couldn't delete ") + subject + QStringLiteral(": ") +
           (one ? QStringLiteral("its") : QStringLiteral("their")) +
           QStringLiteral(" snippet history couldn't be updated. ") +
           (one ? QStringLiteral("The snippet was") : QStringLiteral("The snippets were")) +
           QStringLiteral(" kept.");
}

void SnippetStore::deleteSnippet(const QUuid& id, UndoManager* undoManager) {
    const qsizetype index = indexOf(m_snippets, id);
    if (index < 0)
        return;
    const Snippet snippet = m_snippets.at(index);
    // Draft and import number are read before the purge marks them for deletion; the undo closure
    // holds the copies that bring them back.
    const std::optional<QString> draft = drafts().draft(id);
    const std::optional<qint64> imported = importedVersion(id);
    // On failure nothing has been registered for undo and the snippet is still in the list.
    if (!purgeHistoryAndDrafts({snippet}))
        return;
    if (undoManager) {
        undoManager->registerUndo(
            this, [this, snippet, index, draft, imported, manager = QPointer<UndoManager>(undoManager)] {
                undoDeletion(snippet, index, draft, imported, manager);
            });
        setLocalizedActionName(*undoManager, deleteActionName);
    }
    QList<Snippet> snippets = m_snippets;
    snippets.removeAt(index);
    setSnippets(snippets);
}

void SnippetStore::undoDeletion(const Snippet& snippet, qsizetype index, const std::optional<QString>& draft,
                                std::optional<qint64> importedVersion,
                                const QPointer<UndoManager>& undoManager) {
    // Registering while an undo runs is what provides the redo, which deletes by id because the
    // position may have changed by then.
    if (undoManager) {
        undoManager->registerUndo(
            this, [this, id = snippet.id, undoManager] { deleteSnippet(id, undoManager.data()); });
        setLocalizedActionName(*undoManager, deleteActionName);
    }
    // If the id is back in the list already, inserting it again would create a duplicate.
    if (indexOf(m_snippets, snippet.id) >= 0)
        return;
    QList<Snippet> snippets = m_snippets;
    // The list may have become shorter since the deletion: index 5 with three snippets left
    // inserts at 3, the end.
    snippets.insert(std::min(index, snippets.size()), snippet);
    setSnippets(snippets);
    // The snippet must be back in the list first, since setDraft ignores unknown ids. The import
    // number follows last because setDraft clears it when the draft changes.
    setDraft(draft, snippet.id, true);
    drafts().setImportedVersion(importedVersion, snippet.id);
}

void SnippetStore::setDraft(const std::optional<QString>& text, const QUuid& id, bool takingBaseline) {
    if (m_isReadOnly || !drafts().isWritable())
        return;
    const qsizetype index = indexOf(m_snippets, id);
    if (index < 0)
        return;
    const QString savedText = m_snippets.at(index).text;
    std::optional<QString> draft = text;
    // With "abc" saved, setting "abc" clears the draft, while setting "abd" with takingBaseline
    // hands "abc" to the history first.
    if (draft && CanonicalText::equal(*draft, savedText)) {
        draft.reset();
    } else if (takingBaseline && draft) {
        versions().takeBaseline(id, savedText);
    }
    // An import number and a publication note describe one particular draft text, so a different
    // draft drops both. The comparison needs the old draft and must come before it is replaced.
    if (!sameDraft(draft, drafts().draft(id))) {
        drafts().setImportedVersion(std::nullopt, id);
        m_publicationNotes.remove(id);
    }
    drafts().setDraft(draft, id);
}

QList<Snippet> SnippetStore::snippetsWithDrafts() {
    const QSet<QUuid> drafted = drafts().idsWithDraftEntries() - drafts().data().pendingPurge;
    QList<Snippet> result;
    if (drafted.isEmpty())
        return result;
    // Walking the library rather than the set gives library order and leaves out drafts whose
    // snippet is not listed.
    for (const Snippet& snippet : std::as_const(m_snippets)) {
        if (drafted.contains(snippet.id))
            result.append(snippet);
    }
    return result;
}

// A missing map and a missing entry both mean that the draft has no import number.
std::optional<qint64> SnippetStore::importedVersion(const QUuid& id) {
    const std::optional<QMap<QString, qint64>>& numbers = drafts().data().importedVersions;
    if (!numbers)
        return std::nullopt;
    const auto number = numbers->constFind(DraftStore::uuidText(id));
    if (number == numbers->cend())
        return std::nullopt;
    return *number;
}

// Each change restarts the saveDebounce timer, and saveLimit bounds the wait. With 0.3 and 2.0,
// changes at 0, 0.25, 0.5 and so on keep pushing the timer back until the one at 2.0 finds the
// limit reached and writes at once.
void SnippetStore::scheduleSave() {
    if (m_purpose == Purpose::reportOnly)
        return;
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
    if (m_purpose == Purpose::reportOnly)
        return;
    // Timer and first-edit time are cleared before writing, so a change reported during the write
    // starts a new waiting period and keeps its own timer.
    m_pendingSave.cancel();
    m_pendingSave = ScheduledTask();
    m_firstPendingEdit.reset();
    // If this fails the dirty flag stays set but no retry is scheduled; the next change or flush
    // tries again.
    if (m_isDirty)
        save();
    // A library that failed to save keeps its history unwritten too.
    if (!m_isDirty && !m_isReadOnly)
        versions().save(m_targetURL);
    // Deletion marks are written only together with the library that no longer holds those snippets.
    DraftStore& draftStore = drafts();
    // Without deletion marks the drafts are written even if the library could not be, so text
    // being edited does not depend on the library save.
    if (draftStore.data().pendingPurge.isEmpty() || (!m_isDirty && !m_isReadOnly))
        draftStore.save();
}

void SnippetStore::save() {
    if (m_isReadOnly) {
        // The dirty flag is left as it is, which also keeps flushPendingSave from treating the
        // library as written.
        setSaveError(QStringLiteral("Saving is disabled because your snippet library could not be loaded."));
        return;
    }
    // A single snippet with extra fields switches on sorted keys for the whole array.
    const bool sortedKeys = std::any_of(m_snippets.cbegin(), m_snippets.cend(),
                                        [](const Snippet& snippet) { return !snippet.extraFields.empty(); });
    const QByteArray bytes = SnippetJSON::encodeArray(m_snippets, sortedKeys);
    // Only the first save of a launch keeps the file as it was before this launch wrote it.
    const bool refreshBackup = !m_lastSavedAt.has_value();
    // A failure leaves m_lastSavedAt unset if it was unset, so the next attempt still asks for the
    // backup refresh.
    if (const int error = DurableWriter::durableWrite(m_files, bytes, m_targetURL, refreshBackup)) {
        setSaveError(FileOperations::errorDescription(error));
        return;
    }
    // Cleared before the published drafts are, so that a change reported by the draft store can
    // mark the library dirty again without being wiped out here.
    setDirty(false);
    // Drafts that became saved text are now in the library file.
    drafts().clearPublishedDrafts();
    setSaveError(std::nullopt);
    m_lastSavedAt = m_scheduler.now();
    emit lastSavedAtChanged();
    if (m_unboundNoticeText) {
        // The board is cleared only if it still shows the load notice; a newer message stays. The
        // notice is forgotten either way, so later saves leave the board alone.
        if (m_statusCenter.lastError() == m_unboundNoticeText)
            m_statusCenter.setLastError(std::nullopt);
        m_unboundNoticeText.reset();
    }
}

// Emits on every call, even when the value is the same, unlike setSaveError.
void SnippetStore::setDirty(bool dirty) {
    m_isDirty = dirty;
    emit isDirtyChanged();
}

// Repeated failures with the same text emit one signal, and a successful save with no earlier
// error emits none.
void SnippetStore::setSaveError(const std::optional<QString>& error) {
    if (m_saveError == error)
        return;
    m_saveError = error;
    emit saveErrorChanged();
}
