/*
 * Moves text between a snippet's draft, its saved text and its version history, with each
 * replacement of text reversible on one undo manager. A restore first makes sure that the text it
 * replaces stands in the history, then applyRestore registers the opposite step and writes; undo
 * and redo run through the same method. The banner message, the highlight, the remembered version
 * number and the undo observers form one state that lives as long as the message: setting the
 * message to null takes all of it down.
 */
#include "snippets_window/VersionActions.h"

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "snippets_window/SnippetListState.h"
#include "snippets_window/VersionHistoryTexts.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace {

// The number after this one would overflow a qint64, so a history that has got here counts as
// full.
constexpr qint64 largestVersionNumber = std::numeric_limits<qint64>::max();
const QString saveVersionAction = QStringLiteral("Save Version");
const QString revertAction = QStringLiteral("Revert");
// Also the mark by which lastUndoIsRestore recognises a restore on top of the undo stack, so
// another kind of step must not use this name.
const QString restoreVersionAction = QStringLiteral("Restore Version");
const QString historyNotWritableNote = QStringLiteral("Saved without a version: History can't be written.");

// A result of -1 means that the snippet is gone, for example deleted between registering an undo
// step and running it; callers then leave the texts alone.
qsizetype indexOfID(const QList<Snippet>& snippets, const QUuid& id) {
    for (qsizetype index = 0; index < snippets.size(); ++index) {
        if (snippets.at(index).id == id)
            return index;
    }
    return -1;
}

// The newest version whose text equals `text`.
std::optional<VersionStore::Version>
newestWithText(const QList<VersionStore::Version>& versions, const QString& text,
               const std::function<bool(const VersionStore::Version&)>& also = {}) {
    // The list runs from oldest to newest, so walking from the back meets the newest match first.
    // With versions 3 "a", 4 "b" and 5 "a", the text "a" gives 5, or 3 if `also` turns 5 down.
    for (auto version = versions.rbegin(); version != versions.rend(); ++version) {
        if (version->text == text && (!also || also(*version)))
            return *version;
    }
    return std::nullopt;
}

} // namespace

// Apart from the announce callback, the services are held by reference and must outlive this
// object.
VersionActions::VersionActions(Services services, QObject* parent)
    : QObject(parent), m_store(services.store), m_scheduler(services.scheduler),
      m_statusCenter(services.statusCenter), m_undoManager(services.undoManager),
      m_announce(std::move(services.announce)), m_alerts(services.alerts), m_list(services.list) {}

// Doesn't go through clearRestoreHighlight, which does nothing while a banner message stands and
// emits a signal when it does act.
VersionActions::~VersionActions() {
    removeRestoreObservers();
    m_restoreHighlightTask.cancel();
}

// Fields.

void VersionActions::setHistoryShown(bool shown) {
    if (m_historyShown == shown)
        return;
    m_historyShown = shown;
    emit historyShownChanged();
}

void VersionActions::toggleHistory() {
    setHistoryShown(!m_historyShown);
    // Hiding the history drops the picked version, and with it the compare target and the banner;
    // setHistoryShown alone leaves them in place.
    if (!m_historyShown)
        setSelectedVersionNumber(std::nullopt);
}

void VersionActions::setSelectedVersionNumber(const std::optional<qint64>& number) {
    // Picking the same number again keeps the chosen comparison and the banner. A real change
    // starts over with the current text and takes the banner down.
    if (m_selectedVersionNumber == number)
        return;
    m_selectedVersionNumber = number;
    emit selectedVersionNumberChanged();
    setCompareTarget(VersionCompareTarget::current);
    setRestoreMessage(std::nullopt);
}

void VersionActions::setCompareTarget(VersionCompareTarget target) {
    if (m_compareTarget == target)
        return;
    m_compareTarget = target;
    emit compareTargetChanged();
}

void VersionActions::setRestoreMessage(const std::optional<QString>& message) {
    if (m_restoreMessage != message) {
        m_restoreMessage = message;
        emit restoreMessageChanged();
    }
    // Runs even when the message is unchanged. With a message set it returns at once, so only a
    // null message takes the rest of the banner state down.
    clearRestoreHighlight();
}

void VersionActions::setHighlightedRestoreVersionNumber(const std::optional<qint64>& number) {
    if (m_highlightedRestoreVersionNumber == number)
        return;
    m_highlightedRestoreVersionNumber = number;
    emit highlightedRestoreVersionNumberChanged();
}

// Emits no signal, unlike the setters above: the flag is read on demand.
void VersionActions::setRestoreEditorNeedsFocus(bool needsFocus) {
    m_restoreEditorNeedsFocus = needsFocus;
}

void VersionActions::clearRestoreHighlight() {
    // While a banner stands, the highlight, the remembered version and the observers belong to it,
    // so the message has to be null before they can go.
    if (m_restoreMessage)
        return;
    removeRestoreObservers();
    m_restoreHighlightTask.cancel();
    m_restoreHighlightTask = ScheduledTask();
    setHighlightedRestoreVersionNumber(std::nullopt);
    m_restoredVersionNumber.reset();
    m_restoreEditorNeedsFocus = false;
}

void VersionActions::removeRestoreObservers() {
    // Disconnects by stored handle, which leaves other connections to the undo manager untouched.
    for (const QMetaObject::Connection& observer : std::as_const(m_restoreObservers))
        disconnect(observer);
    m_restoreObservers.clear();
}

void VersionActions::selectionChanged() {
    setSelectedVersionNumber(std::nullopt);
    // Not redundant: with no version picked the call above returns early and would leave the last
    // snippet's banner up.
    setRestoreMessage(std::nullopt);
}

void VersionActions::clearBanner() {
    setRestoreMessage(std::nullopt);
}

// Versions.

std::optional<QUuid> VersionActions::selectedID() const {
    return m_list.selectedID();
}

// A draft that can't be written back counts as none, which is what makes canSaveVersion and
// canRevert false for a read-only store.
std::optional<QString> VersionActions::selectedDraft() const {
    if (m_store.isReadOnly() || !m_store.drafts().isWritable() || !selectedID())
        return std::nullopt;
    return m_store.drafts().draft(*selectedID());
}

bool VersionActions::hasNoNumberLeft(const QUuid& id) const {
    const VersionStore& versions = m_store.versions();
    // Without a writable history saveDraft stores the text with no version, so it needs no number
    // and must not be held up here.
    if (!versions.writable())
        return false;
    const auto history = versions.data().snippets.constFind(VersionStore::historyKey(id));
    return history != versions.data().snippets.cend() && history->nextNumber == largestVersionNumber;
}

VersionStore::History VersionActions::historyOf(const QUuid& id) const {
    // A snippet with no history yet yields a default-constructed one, so addVersion needs no
    // special case for the first version.
    return m_store.versions().data().snippets.value(VersionStore::historyKey(id));
}

VersionActions::AddedVersion VersionActions::addVersion(const QUuid& id, const QString& text,
                                                        VersionStore::Kind kind,
                                                        std::optional<qint64> protectedNumber) {
    // A copy: the store sees nothing until replaceHistories takes the finished history back in one
    // write.
    VersionStore::History history = historyOf(id);
    const QList<VersionStore::Version> before = history.versions;
    const VersionStore::Version version =
        history.appendVersion(m_scheduler.now(), text, kind, std::nullopt, protectedNumber);
    QList<VersionStore::Version> trimmed;
    // What appendVersion dropped is found by comparing the lists before and after. With versions 1
    // to 5 and a sixth added, 1 is missing afterwards and lands in `trimmed`, unless it was the
    // protected one and another had to go.
    for (const VersionStore::Version& earlier : before) {
        if (!history.versions.contains(earlier))
            trimmed.append(earlier);
    }
    m_store.versions().replaceHistories({id}, {{VersionStore::historyKey(id), history}});
    return {version, trimmed};
}

std::optional<VersionStore::Version> VersionActions::keepText(const QUuid& id, const QString& text,
                                                              VersionStore::Kind kind,
                                                              std::optional<qint64> protectedNumber) {
    const VersionStore& versions = m_store.versions();
    // A null result means that nothing was written. Callers that are about to overwrite this text
    // must then give up, or its last copy would be lost.
    if (!versions.writable() || versions.data().pendingPurge.contains(id) ||
        !versions.canAddVersion(id, text))
        return std::nullopt;
    return addVersion(id, text, kind, protectedNumber).version;
}

void VersionActions::registerTextUndo(const QUuid& id, const QString& savedText,
                                      const std::optional<QString>& draft, const QString& actionName,
                                      std::optional<qint64> clearGeneration) {
    // The step holds the saved text and the draft to go back to as a pair, by value. Only a
    // restore passes a clearGeneration; Save Version and Revert pass null, which makes
    // applyRestore skip its check of the history.
    m_undoManager.registerUndo(
        this, [actions = QPointer<VersionActions>(this), id, savedText, draft, actionName, clearGeneration] {
            if (actions)
                actions->handleTextUndo(id, savedText, draft, actionName, clearGeneration);
        });
    m_undoManager.setActionName(actionName);
}

void VersionActions::replaceSavedText(const QUuid& id, const QString& text) {
    QList<Snippet> snippets = m_store.snippets();
    const qsizetype index = indexOfID(snippets, id);
    if (index < 0)
        return;
    snippets[index].text = text;
    m_store.setSnippets(snippets);
}

bool VersionActions::canSaveVersion() const {
    // selectedDraft has a value only when a snippet is selected, so the ID may be dereferenced on
    // the right.
    return selectedDraft().has_value() && !hasNoNumberLeft(*selectedID());
}

void VersionActions::saveVersion() {
    if (canSaveVersion())
        saveDraft(*selectedID());
}

void VersionActions::saveDraft(const QUuid& id) {
    // The ID need not be that of the selected snippet, so the conditions behind canSaveVersion are
    // checked again for it.
    if (m_store.isReadOnly() || !m_store.drafts().isWritable())
        return;
    const std::optional<QString> draft = m_store.drafts().draft(id);
    if (!draft || indexOfID(m_store.snippets(), id) < 0 || hasNoNumberLeft(id))
        return;
    // Makes the new version and the changed text one undo step. The early returns all stand above
    // this line, because a return inside the group would leave it open.
    m_undoManager.beginUndoGrouping();
    clearBanner();
    VersionStore& versions = m_store.versions();
    if (versions.writable() && !versions.data().pendingPurge.contains(id)) {
        const AddedVersion added = addVersion(id, *draft, VersionStore::Kind::saved, std::nullopt);
        // Undo needs the trimmed versions as well as the added one, since their texts are no
        // longer in the history.
        m_undoManager.registerUndo(&versions, [versions = QPointer<VersionStore>(&versions), id, added,
                                               manager = QPointer<UndoManager>(&m_undoManager)] {
            if (versions)
                versions->undoHistoryChange(id, {added.version}, added.trimmed, saveVersionAction, manager);
        });
        m_undoManager.setActionName(saveVersionAction);
    }
    const qsizetype index = indexOfID(m_store.snippets(), id);
    if (index >= 0) {
        // Has to come before the two writes below: it reads the very text and draft that they
        // replace.
        registerTextUndo(id, m_store.snippets().at(index).text, m_store.drafts().draft(id), saveVersionAction,
                         std::nullopt);
        replaceSavedText(id, *draft);
        m_store.setDraft(std::nullopt, id, true);
    }
    // Set on each save, so that a save with a writable history also removes the note left by an
    // earlier one without.
    m_store.setPublicationNote(id, versions.writable() ? std::nullopt
                                                       : std::optional<QString>(historyNotWritableNote));
    m_store.raiseDraftRevision();
    m_undoManager.endUndoGrouping();
}

bool VersionActions::canRevert() const {
    return selectedDraft().has_value();
}

void VersionActions::revert(QWidget* window) {
    if (!canRevert() || window == nullptr)
        return;
    // The answer can come after this object is gone, hence the QPointer; revertDraft also checks
    // again that there is a draft to discard.
    m_alerts.present(window, discardChangesAlert(), [actions = QPointer<VersionActions>(this)](int answer) {
        if (answer == discardChangesRevertButton && actions)
            actions->revertDraft();
    });
}

AlertRequest VersionActions::discardChangesAlert() {
    // discardChangesRevertButton is 1, the place of "Revert" in the button list. Reordering the
    // buttons without it would make Cancel discard the draft.
    return {QStringLiteral("Discard unsaved changes?"),
            QStringLiteral("Revert returns to the saved text. Undo brings your unsaved changes back."),
            {QStringLiteral("Cancel"), QStringLiteral("Revert")},
            std::nullopt,
            0};
}

void VersionActions::revertDraft() {
    const std::optional<QString> draft = selectedDraft();
    if (!draft)
        return;
    const QUuid id = *selectedID();
    const qsizetype index = indexOfID(m_store.snippets(), id);
    if (index < 0)
        return;
    clearBanner();
    const QString savedText = m_store.snippets().at(index).text;
    // The step pairs the unchanged saved text with the draft, so undoing it lays the draft back on
    // top.
    registerTextUndo(id, savedText, draft, revertAction, std::nullopt);
    replaceSavedText(id, savedText);
    m_store.setDraft(std::nullopt, id, true);
}

// The order protects the user's text: find or add a version that holds what is about to be
// replaced, write it out, and only then replace the text and show the banner. A return before
// applyRestore leaves the saved text and the draft as they were.
void VersionActions::restoreVersion(const VersionStore::Version& version) {
    VersionStore& versions = m_store.versions();
    if (m_store.isReadOnly() || !versions.writable() || !m_store.drafts().isWritable() || !selectedID())
        return;
    const QUuid id = *selectedID();
    const qsizetype index = indexOfID(m_store.snippets(), id);
    if (index < 0)
        return;
    const QString savedText = m_store.snippets().at(index).text;
    // The version may have been trimmed or cleared since the caller got it. One that equals the
    // saved text is refused even when there is a draft; dropping the draft is what Revert does.
    if (version.text == savedText || !versions.versions(id).contains(version))
        return;
    std::optional<VersionStore::Version> earlier;
    if (const std::optional<QString> draft = m_store.drafts().draft(id)) {
        // Reuses an earlier copy of the same draft, so that restoring back and forth doesn't fill
        // the history with duplicates. The version being restored can't serve as that copy,
        // because the banner names two different versions.
        earlier = newestWithText(versions.versions(id), *draft, [&](const VersionStore::Version& candidate) {
            return candidate.kind == VersionStore::Kind::unsavedBeforeRestore &&
                   candidate.number != version.number;
        });
        // Protects the version being restored: with five versions and the oldest one chosen,
        // adding the draft as a sixth could otherwise trim the chosen one.
        if (!earlier)
            earlier = keepText(id, *draft, VersionStore::Kind::unsavedBeforeRestore, version.number);
    } else {
        // Without a draft the saved text is what gets replaced, and a version of whatever kind
        // that holds it will do.
        earlier = newestWithText(versions.versions(id), savedText);
        if (!earlier)
            earlier = keepText(id, savedText, VersionStore::Kind::beforeRestore, version.number);
    }
    if (!earlier)
        return;
    // Forces pending writes out before the text is replaced. If that fails, the restore stops
    // here, though a version added above stays in the history.
    m_store.flushPendingSave();
    if (m_store.isDirty() || versions.saveError() || m_store.drafts().saveError()) {
        // Clicking Restore must not end in silence: the save-state line shows why nothing happened.
        m_statusCenter.setLastError(
            m_store.saveError().value_or(versions.saveError().value_or(m_store.drafts().saveError().value_or(
                QStringLiteral("Couldn't restore: saving is still pending.")))));
        return;
    }
    // The current generation lets the check in applyRestore pass now. The undo step carries the
    // same number, so clearing the history later shows up as a mismatch when it runs.
    applyRestore(id, version.text, std::nullopt, restoreVersionAction, versions.clearGeneration());
    if (m_store.publicationNote(id)) {
        m_store.setPublicationNote(id, std::nullopt);
        m_store.raiseDraftRevision();
    }
    // Must come before setRestoreMessage, because dropping a picked version clears the message.
    setSelectedVersionNumber(std::nullopt);
    const QString message = QStringLiteral("Restored Version ") + QString::number(version.number) +
                            QStringLiteral(". Your earlier text is saved as Version ") +
                            QString::number(earlier->number) + QStringLiteral(" in History.");
    setRestoreMessage(message);
    m_restoredVersionNumber = version.number;
    m_restoreEditorNeedsFocus = true;
    setHighlightedRestoreVersionNumber(version.number);
    m_restoreHighlightTask.cancel();
    // Only the highlight ends with this delay. The banner and m_restoredVersionNumber stay until
    // the message is cleared.
    m_restoreHighlightTask =
        m_scheduler.after(restoreHighlightSeconds, [actions = QPointer<VersionActions>(this)] {
            if (!actions)
                return;
            actions->setHighlightedRestoreVersionNumber(std::nullopt);
            actions->m_restoreHighlightTask = ScheduledTask();
        });
    observeUndoForRestore();
    m_announce(message);
}

// Serves the restore itself and its undo and redo. With saved text "a" and draft "b", restoring
// "c" registers a step holding "a" and "b"; running that step brings both back and registers one
// holding "c" and no draft.
void VersionActions::applyRestore(const QUuid& id, const QString& savedText,
                                  const std::optional<QString>& draft, const QString& actionName,
                                  std::optional<qint64> clearGeneration) {
    const qsizetype index = indexOfID(m_store.snippets(), id);
    if (index < 0)
        return;
    const QString currentSaved = m_store.snippets().at(index).text;
    const std::optional<QString> currentDraft = m_store.drafts().draft(id);
    // A different generation means that the history was cleared since the restore, possibly with
    // the only copies of these texts. If they can't be kept again, the step ends without changing
    // the texts or registering its reverse.
    if (clearGeneration && *clearGeneration != m_store.versions().clearGeneration() &&
        !keepTextsAfterClearedHistory(id, savedText, currentSaved, currentDraft))
        return;
    registerTextUndo(id, currentSaved, currentDraft, actionName, clearGeneration);
    replaceSavedText(id, savedText);
    m_store.setDraft(draft, id, true);
}

bool VersionActions::keepTextsAfterClearedHistory(const QUuid& id, const QString& newSavedText,
                                                  const QString& savedText,
                                                  const std::optional<QString>& draft) {
    // Undo and redo are the only cases to name: a fresh restore passes the current generation and
    // doesn't get here.
    const QString message = QStringLiteral("Couldn't ") +
                            (m_undoManager.isUndoing() ? QStringLiteral("undo") : QStringLiteral("redo")) +
                            QStringLiteral(" Restore Version: your text couldn't be saved in History.");
    const auto fail = [&] {
        m_statusCenter.setLastError(message);
        return false;
    };
    VersionStore& versions = m_store.versions();
    // Null has two meanings here: the saved text isn't going to change, or no version holds it.
    // The test further down tells them apart.
    const std::optional<VersionStore::Version> savedKeeper =
        savedText == newSavedText ? std::nullopt : newestWithText(versions.versions(id), savedText);
    const std::optional<qint64> savedKeeperNumber =
        savedKeeper ? std::optional<qint64>(savedKeeper->number) : std::nullopt;
    std::optional<VersionStore::Version> draftKeeper;
    if (draft) {
        draftKeeper = newestWithText(versions.versions(id), *draft);
        // Protects the version that holds the saved text, since adding the draft could trim it.
        if (!draftKeeper)
            draftKeeper = keepText(id, *draft, VersionStore::Kind::unsavedBeforeRestore, savedKeeperNumber);
        if (!draftKeeper)
            return fail();
    }
    if (savedText != newSavedText && !savedKeeper) {
        // If the draft equals the saved text, the one version just found or added covers both.
        // Otherwise the saved text gets its own, with the draft's version protected in turn.
        const bool keptAsDraft = draftKeeper && draftKeeper->text == savedText;
        if (!keptAsDraft &&
            !keepText(id, savedText, VersionStore::Kind::beforeRestore,
                      draftKeeper ? std::optional<qint64>(draftKeeper->number) : std::nullopt))
            return fail();
    }
    m_store.flushPendingSave();
    if (m_store.isDirty() || versions.saveError())
        return fail();
    return true;
}

void VersionActions::handleTextUndo(const QUuid& id, const QString& savedText,
                                    const std::optional<QString>& draft, const QString& actionName,
                                    std::optional<qint64> clearGeneration) {
    applyRestore(id, savedText, draft, actionName, clearGeneration);
    // The banner goes even if applyRestore gave up and changed nothing.
    clearBanner();
}

void VersionActions::observeUndoForRestore() {
    // A second restore can start while the first one's banner is up, and would otherwise be
    // connected twice.
    removeRestoreObservers();
    const auto onClose = [this] {
        if (!m_restoreMessage)
            return;
        // A group that closes with the restore still on top only refreshes the banner's Undo. If
        // another step, such as "Typing", is on top, that Undo would hit the wrong step, so the
        // banner goes.
        if (lastUndoIsRestore())
            emit changed();
        else
            clearBanner();
    };
    const auto onUndoOrRedo = [this] {
        if (m_restoreMessage)
            clearBanner();
    };
    m_restoreObservers = {connect(&m_undoManager, &UndoManager::didCloseUndoGroup, this, onClose),
                          connect(&m_undoManager, &UndoManager::didUndoChange, this, onUndoOrRedo),
                          connect(&m_undoManager, &UndoManager::didRedoChange, this, onUndoOrRedo)};
}

void VersionActions::undoRestore() {
    // Guards against undoing an unrelated later step from the banner; in that case the click just
    // dismisses it.
    if (lastUndoIsRestore())
        m_undoManager.undo();
    else
        clearBanner();
}

bool VersionActions::lastUndoIsRestore() const {
    return m_undoManager.canUndo() && m_undoManager.undoActionName() == restoreVersionAction;
}

void VersionActions::deleteOlderVersions(const QUuid& id, qint64 number) {
    if (m_store.isReadOnly() || !m_store.versions().writable())
        return;
    // The banner names versions that may be about to go.
    clearBanner();
    m_store.versions().deleteOlderVersions(id, QStringLiteral("Delete Older Versions"), &m_undoManager,
                                           number);
}

// Texts and facts.

VersionActions::VersionFooter VersionActions::versionFooter(const Snippet& snippet) const {
    // canSaveVersion speaks for the selected snippet only, so a footer for another one must not
    // offer Save.
    return {versionFooterStatus(snippet), selectedID() == snippet.id && canSaveVersion()};
}

std::optional<QString> VersionActions::versionFooterStatus(const Snippet& snippet) const {
    // The first fact that applies wins: a note hides the draft line, a draft hides the warning
    // about the history, and the version number shows only when none of these holds.
    if (std::optional<QString> note = m_store.publicationNote(snippet.id))
        return note;
    if (m_store.drafts().draft(snippet.id)) {
        if (const std::optional<qint64> imported = m_store.importedVersion(snippet.id))
            return QStringLiteral("Imported text saved as Version ") + QString::number(*imported) +
                   QStringLiteral(". Your unsaved changes are still here.");
        return QStringLiteral("Unsaved changes \u00b7 the shortcut pastes the saved text");
    }
    if (!m_store.versions().writable())
        return historyNotWritableNote;
    // The store's text comes first, as the snippet passed in may carry different text.
    const QString saved = savedText(snippet.id).value_or(snippet.text);
    if (const std::optional<qint64> number =
            savedVersionNumber(snippet.id, saved, m_store.versions().versions(snippet.id)))
        return QStringLiteral("Saved \u00b7 Version ") + QString::number(*number);
    return QStringLiteral("Saved");
}

std::optional<QString> VersionActions::savedText(const QUuid& id) const {
    const qsizetype index = indexOfID(m_store.snippets(), id);
    if (index < 0)
        return std::nullopt;
    return m_store.snippets().at(index).text;
}

std::optional<qint64> VersionActions::savedVersionNumber(const QUuid& id, const QString& savedText,
                                                         const QList<VersionStore::Version>& versions) const {
    // Two versions can hold the same text. After Version 2 is restored while Version 5 has equal
    // text, this answers 2 as long as the banner state lasts, provided that 2 is still in the
    // list; after that versionNumberMatching decides.
    if (selectedID() == id && m_restoredVersionNumber) {
        const bool restoredHoldsText =
            std::ranges::any_of(versions, [&](const VersionStore::Version& version) {
                return version.number == *m_restoredVersionNumber && version.text == savedText;
            });
        if (restoredHoldsText)
            return m_restoredVersionNumber;
    }
    return VersionHistoryTexts::versionNumberMatching(savedText, versions);
}
