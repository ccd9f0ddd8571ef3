/*
 * Carries out the window's commands on the snippet store and tells the views what to read again.
 * An edit is split in applyEdit(): the text goes to a draft, the other fields to the store's list.
 * Store changes come back as signals that refilter the list and then emit changed(), while a new
 * selection arrives through the callback given to m_list. Creating, duplicating, deleting and
 * editing do nothing while the store is read-only.
 */
#include "snippets_window/SnippetsWindowModel.h"

#include "hotkeys/SpokenShortcut.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/UnicodeText.h"
#include "library/VersionDiff.h"
#include "platform/UndoManager.h"
#include "window_requests/AppWindow.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

namespace {

// Gives the position in the store's full list, or -1 if the ID is absent. It differs from
// m_list.rowOf(), which gives the row in the shown list.
qsizetype indexOfID(const QList<Snippet>& snippets, const QUuid& id) {
    for (qsizetype index = 0; index < snippets.size(); ++index) {
        if (snippets.at(index).id == id)
            return index;
    }
    return -1;
}

QString counted(qsizetype count, const QString& singular, const QString& plural) {
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

} // namespace

// Members are built in the order of their declaration, so m_versionActions receives a reference to
// m_list before the list exists; its constructor may keep that reference but not use it. Later
// members take m_announce, since services.announce has been moved from. The shortcut editor reads
// the store through a QPointer and gets an empty list once the store is gone.
SnippetsWindowModel::SnippetsWindowModel(Services services, QObject* parent)
    : QObject(parent), m_store(services.store), m_defaults(services.defaults),
      m_announce(std::move(services.announce)), m_scheduler(services.scheduler),
      m_statusCenter(services.statusCenter), m_undoManager(services.undoManager), m_alerts(services.alerts),
      m_shortcutEditor(
          [store = QPointer<SnippetStore>(&m_store)] { return store ? store->snippets() : QList<Snippet>(); },
          m_announce),
      m_versionActions({m_store, m_scheduler, m_statusCenter, m_undoManager, m_announce, m_alerts, m_list}),
      m_list(m_store, m_defaults, m_announce, [this] { selectionChanged(); }) {
    // The list is refiltered before changed() goes out, so views that read it in response find the
    // new rows.
    connect(&m_store, &SnippetStore::draftRevisionChanged, this, [this] {
        m_list.refilter(m_store.snippets(), false, true);
        emit changed();
    });
    connect(&m_store.versions(), &VersionStore::dataChanged, this, &SnippetsWindowModel::changed);
    connect(&m_versionActions, &VersionActions::changed, this, &SnippetsWindowModel::changed);
    // The cast gives null under a plain QCoreApplication, which has no focus windows to follow.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focusWindow) {
            // Both the window that became key and the one that resigned count.
            QWindow* snippetsWindow = window() != nullptr ? window()->windowHandle() : nullptr;
            const bool involved = snippetsWindow != nullptr &&
                                  (focusWindow == snippetsWindow || m_lastFocusWindow == snippetsWindow);
            // The signal names only the window that gains focus, so the previous one is remembered
            // here. This has to follow the comparison above, or a move from the snippets window to
            // another would go unnoticed.
            m_lastFocusWindow = focusWindow;
            if (involved)
                emit changed();
        });
    }
}

void SnippetsWindowModel::setShowsUsageReset(bool shows) {
    if (m_showsUsageReset == shows)
        return;
    m_showsUsageReset = shows;
    emit showsUsageResetChanged();
}

// m_offeredUsageReset is kept apart from m_showsUsageReset: it stays set after the offer is
// hidden, so each selection brings one offer at most, and only a new selection clears it.
void SnippetsWindowModel::selectionChanged() {
    m_versionActions.selectionChanged();
    setShowsUsageReset(false);
    m_offeredUsageReset = false;
    m_shortcutEditor.setRejection(std::nullopt);
}

// Commands.

void SnippetsWindowModel::newSnippet() {
    if (m_store.isReadOnly())
        return;
    const Snippet snippet = m_store.newSnippet();
    m_list.reveal(snippet.id, true);
}

void SnippetsWindowModel::duplicate(const Snippet& snippet) {
    if (m_store.isReadOnly())
        return;
    Snippet copy = snippet;
    // The copy needs its own ID, because lookups by ID stop at the first match and would find the
    // original.
    copy.id = QUuid::createUuid();
    copy.extraFields.erase(QStringLiteral("windows"));
    copy.label = snippet.displayLabel() + QStringLiteral(" copy");
    QList<Snippet> snippets = m_store.snippets();
    snippets.append(copy);
    m_store.setSnippets(snippets);
    m_list.reveal(copy.id, false);
}

void SnippetsWindowModel::deleteSnippet(const QUuid& deletedID) {
    // A copy: the caller may pass the selection itself, which the deletion changes.
    const QUuid id = deletedID;
    if (m_store.isReadOnly())
        return;
    // The row is taken before the deletion, which removes it. A snippet that is not among the
    // shown rows is left alone.
    const qsizetype position = m_list.rowOf(id);
    if (position < 0)
        return;
    const bool wasSelected = m_list.selectedID() == id;
    m_store.deleteSnippet(id, &m_undoManager);
    // If the snippet is still in the store, the deletion did not happen and the selection stays as
    // it is.
    if (!wasSelected || indexOfID(m_store.snippets(), id) >= 0)
        return;
    if (m_list.rowCount() == 0)
        m_list.setSelectedID(std::nullopt);
    else
        m_list.setSelectedID(m_list.row(std::min(position, m_list.rowCount() - 1)).id);
}

// The selection can name a snippet that has no row in the list; such a snippet is not deleted.
void SnippetsWindowModel::deleteSelected() {
    const std::optional<QUuid> selected = m_list.selectedID();
    if (!selected || m_list.rowOf(*selected) < 0)
        return;
    deleteSnippet(*selected);
}

void SnippetsWindowModel::applyEdit(const Snippet& snippet) {
    if (m_store.isReadOnly())
        return;
    const qsizetype index = indexOfID(m_store.snippets(), snippet.id);
    if (index < 0)
        return;
    // The comparison needs what the editor last had, which is the stored snippet with its draft
    // text, if there is one. Against the stored text alone, an untouched draft would count as a
    // new edit.
    Snippet old = m_store.snippets().at(index);
    if (const std::optional<QString> draft = m_store.drafts().draft(snippet.id))
        old.text = *draft;
    // Undo and redo also change the name or text, but they should not bring up the offer to reset
    // the usage count.
    const bool undoing = m_undoManager.isUndoing() || m_undoManager.isRedoing();
    if (m_list.selectedID() == snippet.id && !undoing && !m_offeredUsageReset &&
        (snippet.label != old.label || snippet.text != old.text)) {
        const UsageStore::Record* record =
            m_store.usage().data().snippets.find(UsageStore::recordKey(snippet.id));
        // A snippet without a record, or with a count of 0, has nothing to reset, so no offer
        // appears.
        if (record != nullptr && record->lifetimeCount > 0) {
            m_offeredUsageReset = true;
            setShowsUsageReset(true);
        }
    }
    if (snippet.text != old.text)
        m_store.setDraft(snippet.text, snippet.id, true);
    // A write-back of identical content is no edit: it leaves the restore message and the imported
    // version in place.
    const bool edited = !(snippet == old);
    if (edited)
        m_versionActions.setRestoreMessage(std::nullopt);
    // The list is read anew and the index checked again, since the calls above may have changed
    // the store.
    QList<Snippet> snippets = m_store.snippets();
    if (index < snippets.size() && snippets.at(index).id == snippet.id) {
        Snippet merged = snippet;
        // The stored text is put back, so that the new text lives in the draft alone. If only the
        // text changed from "a" to "b", `merged` equals the stored snippet and the list is not
        // written.
        merged.text = snippets.at(index).text;
        if (!(snippets.at(index) == merged)) {
            snippets[index] = merged;
            m_store.setSnippets(snippets);
        }
    }
    if (edited)
        m_store.drafts().setImportedVersion(std::nullopt, snippet.id);
}

// Works only while the offer is showing. The offered flag stays set, so further edits to the same
// selection do not offer again.
void SnippetsWindowModel::resetUsageCount() {
    if (!m_showsUsageReset || !m_list.selectedID())
        return;
    m_store.usage().resetCount(*m_list.selectedID(), &m_undoManager);
    setShowsUsageReset(false);
}

// Texts.

QString SnippetsWindowModel::textCountsLine(const QString& text) {
    // Empty text is handled apart from splitLines(), so that it counts as 0 lines.
    const qsizetype lines = text.isEmpty() ? 0 : VersionDiff::splitLines(text).size();
    return counted(lines, QStringLiteral("line"), QStringLiteral("lines")) + QStringLiteral(" \u00b7 ") +
           counted(UnicodeText::characterCount(text), QStringLiteral("character"),
                   QStringLiteral("characters"));
}

// A save error or a read-only store comes first, then a store problem; `isSaving` matters only
// when there is none of these.
SnippetsWindowModel::SaveState SnippetsWindowModel::saveState(bool isReadOnly,
                                                              const std::optional<QString>& saveError,
                                                              const std::optional<QString>& storeProblem,
                                                              bool isSaving) {
    if (!saveError && !isReadOnly) {
        if (!storeProblem)
            return {isSaving ? QStringLiteral("Saving\u2026") : QStringLiteral("Saved automatically"),
                    std::nullopt};
        return {QStringLiteral("Library needs attention \u2014 click for details"), storeProblem};
    }
    QStringList texts;
    // An error reported by both sources is shown once. With neither text the store must be
    // read-only, and the fixed sentence below explains that.
    for (const std::optional<QString>& text : {saveError, storeProblem}) {
        if (text && !texts.contains(*text))
            texts.append(*text);
    }
    const QString joined = texts.join(QStringLiteral("\n\n"));
    return {QStringLiteral("Couldn't save \u2014 click for details"),
            joined.isEmpty()
                ? QStringLiteral("Saving is disabled because the snippet library couldn't be loaded.")
                : joined};
}

// Unsaved drafts.

QString SnippetsWindowModel::unsavedChangesMessage(const QList<Snippet>& snippets) {
    if (snippets.size() == 1)
        return QStringLiteral("1 snippet has unsaved changes.");
    return QString::number(snippets.size()) + QStringLiteral(" snippets have unsaved changes.");
}

QStringList SnippetsWindowModel::unsavedSnippetNames() const {
    QStringList names;
    for (const Snippet& snippet : m_store.snippetsWithDrafts())
        names.append(snippet.displayLabel());
    return names;
}

// Keeping drafts succeeds only if the flush leaves nothing dirty and no draft error. Saving all
// also requires that no draft remains.
bool SnippetsWindowModel::resolveUnsaved(UnsavedChoice choice) {
    switch (choice) {
    case UnsavedChoice::cancel:
        return false;
    case UnsavedChoice::keepDrafts: {
        m_store.flushPendingSave();
        if (!m_store.isDirty() && !m_store.drafts().saveError())
            return true;
        // The draft error is preferred, then the store's; with neither, the store is still dirty.
        m_statusCenter.setLastError(QStringLiteral("Couldn't keep drafts: ") +
                                    m_store.drafts().saveError().value_or(m_store.saveError().value_or(
                                        QStringLiteral("saving is still pending."))));
        return false;
    }
    case UnsavedChoice::saveAll:
        break;
    }
    const QList<Snippet> withDrafts = m_store.snippetsWithDrafts();
    // One group lets a single undo take back all the saves. There must be no return before
    // endUndoGrouping().
    m_undoManager.beginUndoGrouping();
    for (const Snippet& snippet : withDrafts)
        m_versionActions.saveDraft(snippet.id);
    setLocalizedActionName(m_undoManager, QStringLiteral("Save All"));
    m_undoManager.endUndoGrouping();
    // Flushing now makes a failed write known before the window is allowed to close.
    m_store.flushPendingSave();
    const VersionStore& versions = m_store.versions();
    const bool failed =
        m_store.isDirty() || m_store.drafts().saveError() || (versions.writable() && versions.saveError());
    // After a failed write each snippet that had a draft is named, even if its draft is already
    // gone. Otherwise only those that still have one are: with three drafts and one left, one
    // name.
    const QList<Snippet> unsaved = failed ? withDrafts : m_store.snippetsWithDrafts();
    if (unsaved.isEmpty())
        return true;
    QStringList names;
    for (const Snippet& snippet : unsaved)
        names.append(snippet.displayLabel());
    m_statusCenter.setLastError(QStringLiteral("Couldn't save: ") + names.join(QStringLiteral(", ")) + u'.');
    return false;
}

// Shortcut texts.

QString SnippetsWindowModel::spokenShortcut(const Snippet& snippet, bool conflicted, bool invalid,
                                            bool duplicate) {
    return SpokenShortcut::forSnippet(snippet, conflicted, invalid, duplicate);
}

// A missing permission hides any registration failures. With permission, 0 gives "Ready to paste"
// and 1 gives "1 shortcut couldn't register".
QString SnippetsWindowModel::registrationStatusText(bool accessibilityGranted, qint64 failureCount) {
    if (!accessibilityGranted)
        return QStringLiteral("Paste permission off");
    if (failureCount < 1)
        return QStringLiteral("Ready to paste");
    return counted(failureCount, QStringLiteral("shortcut"), QStringLiteral("shortcuts")) +
           QStringLiteral(" couldn't register");
}
