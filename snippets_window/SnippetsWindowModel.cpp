#include "snippets_window/SnippetsWindowModel.h"

#include "hotkeys/SpokenShortcut.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/UnicodeText.h"
#include "library/VersionDiff.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "snippets_window/VersionHistoryTexts.h"
#include "window_requests/AppWindow.h"

#include <QCollator>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <numeric>

namespace {

constexpr qint64 largestVersionNumber = std::numeric_limits<qint64>::max();
const QString saveVersionAction = QStringLiteral("Save Version");
const QString revertAction = QStringLiteral("Revert");
const QString restoreVersionAction = QStringLiteral("Restore Version");
const QString historyNotWritableNote = QStringLiteral("Saved without a version: History can't be written.");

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

// The newest version whose text equals `text`.
std::optional<VersionStore::Version>
newestWithText(const QList<VersionStore::Version>& versions, const QString& text,
               const std::function<bool(const VersionStore::Version&)>& also = {}) {
    for (auto version = versions.rbegin(); version != versions.rend(); ++version) {
        if (version->text == text && (!also || also(*version)))
            return *version;
    }
    return std::nullopt;
}

// Equal snippets, decided without comparing texts that still share their data.
bool sameRow(const Snippet& row, const Snippet& other) {
    if (row.id != other.id)
        return false;
    if (row.label.constData() != other.label.constData() || row.text.constData() != other.text.constData())
        return row == other;
    return row.keyCode == other.keyCode && row.modifiers == other.modifiers &&
           SnippetJSONValue::objectsEqual(row.extraFields, other.extraFields);
}

QCollator labelCollator() {
    // The C locale compares code units, which would put "item 10" before "item 2".
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// A stable sort by the keys of the display labels.
void sortByKeys(QList<Snippet>& snippets, const std::function<QCollatorSortKey(const QString&)>& keyOf) {
    std::vector<QCollatorSortKey> keys;
    keys.reserve(snippets.size());
    for (const Snippet& snippet : std::as_const(snippets))
        keys.push_back(keyOf(snippet.displayLabel()));
    std::vector<qsizetype> order(snippets.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(
        order, [&](qsizetype left, qsizetype right) { return keys[left].compare(keys[right]) < 0; });
    QList<Snippet> sorted;
    sorted.reserve(snippets.size());
    for (qsizetype index : order)
        sorted.append(snippets.at(index));
    snippets = std::move(sorted);
}

} // namespace

QHash<QUuid, QString> SnippetsWindowModel::visibleDrafts() const {
    // Few snippets have drafts, so their keys are read rather than every snippet's id formatted.
    QHash<QUuid, QString> drafts;
    const DraftStore::File& file = m_store.drafts().data();
    for (auto draft = file.snippets.cbegin(); draft != file.snippets.cend(); ++draft) {
        const QUuid id(draft.key());
        if (!id.isNull() && !file.pendingPurge.contains(id))
            drafts.insert(id, draft.value());
    }
    return drafts;
}

SnippetsWindowModel::SnippetsWindowModel(Services services, QObject* parent)
    : QObject(parent), m_store(services.store), m_defaults(services.defaults),
      m_announce(std::move(services.announce)), m_scheduler(services.scheduler),
      m_statusCenter(services.statusCenter), m_undoManager(services.undoManager),
      m_presentAlert(std::move(services.presentAlert)),
      m_shortcutEditor(
          [store = QPointer<SnippetStore>(&m_store)] { return store ? store->snippets() : QList<Snippet>(); },
          m_announce) {
    setSortOrder(m_defaults.value(sortOrderKey).toString() == rawValue(SortOrder::alphabetical)
                     ? SortOrder::alphabetical
                     : SortOrder::created);
    setViewMode(m_defaults.value(viewModeKey).toString() == rawValue(ViewMode::table) ? ViewMode::table
                                                                                      : ViewMode::list);
    connect(&m_store, &SnippetStore::draftRevisionChanged, this, [this] {
        refilter(m_store.snippets(), false, true);
        emit changed();
    });
    connect(&m_store.versions(), &VersionStore::dataChanged, this, &SnippetsWindowModel::changed);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focusWindow) {
            // Both the window that became key and the one that resigned count.
            QWindow* snippetsWindow = window() != nullptr ? window()->windowHandle() : nullptr;
            const bool involved = snippetsWindow != nullptr &&
                                  (focusWindow == snippetsWindow || m_lastFocusWindow == snippetsWindow);
            m_lastFocusWindow = focusWindow;
            if (involved)
                emit changed();
        });
    }
    connect(&m_store, &SnippetStore::snippetsChanged, this,
            [this] { refilter(m_store.snippets(), false, true); });
}

SnippetsWindowModel::~SnippetsWindowModel() {
    removeRestoreObservers();
    m_restoreHighlightTask.cancel();
}

QString SnippetsWindowModel::rawValue(ViewMode mode) {
    return mode == ViewMode::table ? QStringLiteral("table") : QStringLiteral("list");
}

QString SnippetsWindowModel::rawValue(SortOrder order) {
    return order == SortOrder::alphabetical ? QStringLiteral("alphabetical") : QStringLiteral("created");
}

// Fields and their observers.

void SnippetsWindowModel::setHistoryShown(bool shown) {
    if (m_historyShown == shown)
        return;
    m_historyShown = shown;
    emit historyShownChanged();
}

void SnippetsWindowModel::setSelectedVersionNumber(const std::optional<qint64>& number) {
    if (m_selectedVersionNumber == number)
        return;
    m_selectedVersionNumber = number;
    emit selectedVersionNumberChanged();
    setCompareTarget(VersionCompareTarget::current);
    setRestoreMessage(std::nullopt);
}

void SnippetsWindowModel::setCompareTarget(VersionCompareTarget target) {
    if (m_compareTarget == target)
        return;
    m_compareTarget = target;
    emit compareTargetChanged();
}

void SnippetsWindowModel::setRestoreMessage(const std::optional<QString>& message) {
    if (m_restoreMessage != message) {
        m_restoreMessage = message;
        emit restoreMessageChanged();
    }
    clearRestoreHighlight();
}

void SnippetsWindowModel::setHighlightedRestoreVersionNumber(const std::optional<qint64>& number) {
    if (m_highlightedRestoreVersionNumber == number)
        return;
    m_highlightedRestoreVersionNumber = number;
    emit highlightedRestoreVersionNumberChanged();
}

void SnippetsWindowModel::setRestoreEditorNeedsFocus(bool needsFocus) {
    m_restoreEditorNeedsFocus = needsFocus;
}

void SnippetsWindowModel::setSelectedID(const std::optional<QUuid>& id) {
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    if (m_nameFocusID != id)
        m_nameFocusID.reset();
    emit selectedIDChanged();
    setSelectedVersionNumber(std::nullopt);
    setRestoreMessage(std::nullopt);
    setShowsUsageReset(false);
    m_offeredUsageReset = false;
    m_shortcutEditor.setRejection(std::nullopt);
    if (m_selectedID)
        refilter(m_store.snippets(), false, true);
}

void SnippetsWindowModel::setSearchText(const QString& text) {
    const QString previous = std::exchange(m_searchText, text);
    emit searchTextChanged();
    refilter(m_store.snippets(), text != previous, true);
}

void SnippetsWindowModel::assignShortcutFilter(const std::optional<ShortcutFilter>& filter) {
    if (filter == m_shortcutFilter)
        return;
    m_shortcutFilter = filter;
    emit shortcutFilterChanged();
    refilter(m_store.snippets(), true, true);
}

void SnippetsWindowModel::setShortcutFilter(const std::optional<ShortcutFilter>& filter) {
    if (filter == m_shortcutFilter)
        return;
    assignShortcutFilter(filter);
    m_announce(counted(m_filteredRows.size(), QStringLiteral("matching snippet"),
                       QStringLiteral("matching snippets")));
}

void SnippetsWindowModel::setFindingShortcut(bool finding) {
    if (m_findingShortcut == finding)
        return;
    m_findingShortcut = finding;
    emit findingShortcutChanged();
}

void SnippetsWindowModel::setSortOrder(SortOrder order) {
    m_sortOrder = order;
    m_defaults.setValue(sortOrderKey, rawValue(order));
    emit sortOrderChanged();
    refilter(m_store.snippets(), false, true);
}

void SnippetsWindowModel::setViewMode(ViewMode mode) {
    m_viewMode = mode;
    m_defaults.setValue(viewModeKey, rawValue(mode));
    emit viewModeChanged();
}

void SnippetsWindowModel::setShowsUsageReset(bool shows) {
    if (m_showsUsageReset == shows)
        return;
    m_showsUsageReset = shows;
    emit showsUsageResetChanged();
}

// Rows.

void SnippetsWindowModel::refilter(const QList<Snippet>& snippets, bool resetSelection, bool fixSelection) {
    if (m_isUpdating)
        return;
    m_isUpdating = true;
    QList<Snippet> rows;
    // Without a search or a filter every snippet is listed: the rows share the library's list.
    if (m_searchText.isEmpty() && !m_shortcutFilter)
        rows = snippets;
    const QHash<QUuid, QString> drafts = rows.isEmpty() ? visibleDrafts() : QHash<QUuid, QString>();
    for (const Snippet& snippet : rows.isEmpty() ? snippets : QList<Snippet>()) {
        if (!resetSelection && m_selectedID == snippet.id) {
            rows.append(snippet);
            continue;
        }
        const auto draft = drafts.constFind(snippet.id);
        bool listed = false;
        if (draft != drafts.cend()) {
            Snippet edited = snippet;
            edited.text = *draft;
            listed = matches(edited, m_searchText, m_shortcutFilter);
        } else {
            listed = matches(snippet, m_searchText, m_shortcutFilter);
        }
        if (listed)
            rows.append(snippet);
    }
    if (m_sortOrder == SortOrder::alphabetical)
        sortRowsByLabel(rows);
    const bool sameList =
        rows.size() == m_filteredRows.size() && rows.constData() == m_filteredRows.constData();
    if (!sameList) {
        const bool changed = !std::ranges::equal(std::as_const(rows), std::as_const(m_filteredRows), sameRow);
        // Equal rows are taken too, so that the next run finds the list it shares at once.
        m_filteredRows = std::move(rows);
        if (changed)
            emit filteredRowsChanged();
    }
    if (fixSelection) {
        const bool listed =
            m_selectedID && std::ranges::any_of(std::as_const(m_filteredRows),
                                                [&](const Snippet& row) { return row.id == *m_selectedID; });
        if (!listed) {
            setSelectedID(m_filteredRows.isEmpty() ? std::nullopt
                                                   : std::optional<QUuid>(m_filteredRows.front().id));
        }
    }
    const QString footer = counted(snippets.size(), QStringLiteral("snippet"), QStringLiteral("snippets"));
    if (footer != m_footerText) {
        m_footerText = footer;
        emit footerTextChanged();
    }
    m_isUpdating = false;
}

bool SnippetsWindowModel::matches(const Snippet& snippet, const QString& searchText,
                                  const std::optional<ShortcutFilter>& filter) {
    if (filter && !(snippet.keyCode && snippet.modifiers && *snippet.keyCode == filter->keyCode &&
                    *snippet.modifiers == filter->modifiers))
        return false;
    if (searchText.isEmpty())
        return true;
    // A named snippet's display label is its label.
    return snippet.label.contains(searchText, Qt::CaseInsensitive) ||
           (snippet.label.isEmpty() && snippet.displayLabel().contains(searchText, Qt::CaseInsensitive)) ||
           snippet.text.contains(searchText, Qt::CaseInsensitive);
}

void SnippetsWindowModel::sortByLabel(QList<Snippet>& snippets) {
    const QCollator collator = labelCollator();
    sortByKeys(snippets, [&](const QString& label) { return collator.sortKey(label); });
}

void SnippetsWindowModel::sortRowsByLabel(QList<Snippet>& rows) {
    // Making the collation keys is most of a sort, so the keys of the labels are kept between runs.
    const QCollator collator = labelCollator();
    if (m_sortKeysLocale != collator.locale().name() || m_sortKeys.size() > 2 * rows.size() + 64) {
        m_sortKeys.clear();
        m_sortKeysLocale = collator.locale().name();
    }
    sortByKeys(rows, [&](const QString& label) {
        const auto known = m_sortKeys.constFind(label);
        if (known != m_sortKeys.cend())
            return *known;
        return *m_sortKeys.insert(label, collator.sortKey(label));
    });
}

SnippetsWindowModel::EmptyState SnippetsWindowModel::emptyState() const {
    if (!m_filteredRows.isEmpty())
        return {};
    if (m_shortcutFilter) {
        const bool used = std::ranges::any_of(m_store.snippets(), [&](const Snippet& snippet) {
            return snippet.keyCode == m_shortcutFilter->keyCode &&
                   snippet.modifiers == m_shortcutFilter->modifiers;
        });
        if (!used)
            return {EmptyState::FreeShortcut{
                Snippet::shortcutDisplayString(m_shortcutFilter->keyCode, m_shortcutFilter->modifiers)}};
    }
    if (!m_searchText.isEmpty())
        return {EmptyState::NoMatches{m_searchText}};
    return {};
}

// Commands.

void SnippetsWindowModel::newSnippet() {
    if (m_store.isReadOnly())
        return;
    const Snippet snippet = m_store.newSnippet();
    m_nameFocusID = snippet.id;
    assignShortcutFilter(std::nullopt);
    setSearchText(QString());
    setSelectedID(snippet.id);
}

bool SnippetsWindowModel::takeNameFocus(const QUuid& id) {
    if (m_nameFocusID != id || m_selectedID != id)
        return false;
    m_nameFocusID.reset();
    return true;
}

void SnippetsWindowModel::duplicate(const Snippet& snippet) {
    if (m_store.isReadOnly())
        return;
    Snippet copy = snippet;
    copy.id = QUuid::createUuid();
    copy.extraFields.erase(QStringLiteral("windows"));
    copy.label = snippet.displayLabel() + QStringLiteral(" copy");
    QList<Snippet> snippets = m_store.snippets();
    snippets.append(copy);
    m_store.setSnippets(snippets);
    assignShortcutFilter(std::nullopt);
    setSearchText(QString());
    setSelectedID(copy.id);
}

void SnippetsWindowModel::deleteSnippet(const QUuid& deletedID, UndoManager* undoManager) {
    // A copy: the caller may pass the selection itself, which the deletion changes.
    const QUuid id = deletedID;
    if (m_store.isReadOnly())
        return;
    const qsizetype position = indexOfID(m_filteredRows, id);
    if (position < 0)
        return;
    const bool wasSelected = m_selectedID == id;
    m_store.deleteSnippet(id, undoManager);
    if (!wasSelected || indexOfID(m_store.snippets(), id) >= 0)
        return;
    if (m_filteredRows.isEmpty())
        setSelectedID(std::nullopt);
    else
        setSelectedID(m_filteredRows.at(std::min(position, m_filteredRows.size() - 1)).id);
}

void SnippetsWindowModel::deleteSelected(UndoManager* undoManager) {
    if (!m_selectedID || indexOfID(m_filteredRows, *m_selectedID) < 0)
        return;
    const QUuid id = *m_selectedID;
    deleteSnippet(id, undoManager);
}

void SnippetsWindowModel::applyEdit(const Snippet& snippet, UndoManager* undoManager,
                                    UndoManager* textUndoManager) {
    if (m_store.isReadOnly())
        return;
    const qsizetype index = indexOfID(m_store.snippets(), snippet.id);
    if (index < 0)
        return;
    Snippet old = m_store.snippets().at(index);
    if (const std::optional<QString> draft = m_store.drafts().draft(snippet.id))
        old.text = *draft;
    const auto busy = [](const UndoManager* manager) {
        return manager != nullptr && (manager->isUndoing() || manager->isRedoing());
    };
    const bool undoing = busy(undoManager) || busy(textUndoManager);
    if (m_selectedID == snippet.id && !undoing && !m_offeredUsageReset &&
        (snippet.label != old.label || snippet.text != old.text)) {
        const UsageStore::Record* record =
            m_store.usage().data().snippets.find(UsageStore::recordKey(snippet.id));
        if (record != nullptr && record->lifetimeCount > 0) {
            m_offeredUsageReset = true;
            setShowsUsageReset(true);
        }
    }
    if (snippet.text != old.text)
        m_store.setDraft(snippet.text, snippet.id, true);
    const bool edited = !(snippet == old);
    if (edited)
        setRestoreMessage(std::nullopt);
    QList<Snippet> snippets = m_store.snippets();
    if (index < snippets.size() && snippets.at(index).id == snippet.id) {
        Snippet merged = snippet;
        merged.text = snippets.at(index).text;
        if (!(snippets.at(index) == merged)) {
            snippets[index] = merged;
            m_store.setSnippets(snippets);
        }
    }
    if (edited)
        m_store.drafts().setImportedVersion(std::nullopt, snippet.id);
}

void SnippetsWindowModel::toggleHistory() {
    setHistoryShown(!m_historyShown);
    if (!m_historyShown)
        setSelectedVersionNumber(std::nullopt);
}

void SnippetsWindowModel::clearRestoreHighlight() {
    if (m_restoreMessage)
        return;
    removeRestoreObservers();
    m_restoreHighlightTask.cancel();
    m_restoreHighlightTask = ScheduledTask();
    setHighlightedRestoreVersionNumber(std::nullopt);
    m_restoredVersionNumber.reset();
    m_restoreEditorNeedsFocus = false;
}

void SnippetsWindowModel::removeRestoreObservers() {
    for (const QMetaObject::Connection& observer : std::as_const(m_restoreObservers))
        disconnect(observer);
    m_restoreObservers.clear();
}

void SnippetsWindowModel::clearBanner() {
    setRestoreMessage(std::nullopt);
}

// Versions.

std::optional<QString> SnippetsWindowModel::selectedDraft() const {
    if (m_store.isReadOnly() || !m_store.drafts().isWritable() || !m_selectedID)
        return std::nullopt;
    return m_store.drafts().draft(*m_selectedID);
}

bool SnippetsWindowModel::hasNoNumberLeft(const QUuid& id) const {
    const VersionStore& versions = m_store.versions();
    if (!versions.writable())
        return false;
    const auto history = versions.data().snippets.constFind(VersionStore::historyKey(id));
    return history != versions.data().snippets.cend() && history->nextNumber == largestVersionNumber;
}

VersionStore::History SnippetsWindowModel::historyOf(const QUuid& id) const {
    return m_store.versions().data().snippets.value(VersionStore::historyKey(id));
}

SnippetsWindowModel::AddedVersion SnippetsWindowModel::addVersion(const QUuid& id, const QString& text,
                                                                  VersionStore::Kind kind,
                                                                  std::optional<qint64> protectedNumber) {
    VersionStore::History history = historyOf(id);
    const QList<VersionStore::Version> before = history.versions;
    const VersionStore::Version version =
        history.appendVersion(m_scheduler.now(), text, kind, std::nullopt, protectedNumber);
    QList<VersionStore::Version> trimmed;
    for (const VersionStore::Version& earlier : before) {
        if (!history.versions.contains(earlier))
            trimmed.append(earlier);
    }
    m_store.versions().replaceHistories({id}, {{VersionStore::historyKey(id), history}});
    return {version, trimmed};
}

std::optional<VersionStore::Version> SnippetsWindowModel::keepText(const QUuid& id, const QString& text,
                                                                   VersionStore::Kind kind,
                                                                   std::optional<qint64> protectedNumber) {
    const VersionStore& versions = m_store.versions();
    if (!versions.writable() || versions.data().pendingPurge.contains(id) ||
        !versions.canAddVersion(id, text))
        return std::nullopt;
    return addVersion(id, text, kind, protectedNumber).version;
}

void SnippetsWindowModel::registerTextUndo(UndoManager* undoManager, const QUuid& id,
                                           const QString& savedText, const std::optional<QString>& draft,
                                           const QString& actionName, std::optional<qint64> clearGeneration) {
    if (undoManager == nullptr)
        return;
    undoManager->registerUndo(this, [model = QPointer<SnippetsWindowModel>(this), id, savedText, draft,
                                     actionName, clearGeneration,
                                     manager = QPointer<UndoManager>(undoManager)] {
        if (model)
            model->handleTextUndo(id, savedText, draft, actionName, clearGeneration, manager);
    });
    undoManager->setActionName(actionName);
}

void SnippetsWindowModel::replaceSavedText(const QUuid& id, const QString& text) {
    QList<Snippet> snippets = m_store.snippets();
    const qsizetype index = indexOfID(snippets, id);
    if (index < 0)
        return;
    snippets[index].text = text;
    m_store.setSnippets(snippets);
}

bool SnippetsWindowModel::canSaveVersion() const {
    return selectedDraft().has_value() && !hasNoNumberLeft(*m_selectedID);
}

void SnippetsWindowModel::saveVersion(UndoManager* undoManager) {
    if (canSaveVersion())
        saveDraft(*m_selectedID, undoManager);
}

void SnippetsWindowModel::saveDraft(const QUuid& id, UndoManager* undoManager) {
    if (m_store.isReadOnly() || !m_store.drafts().isWritable())
        return;
    const std::optional<QString> draft = m_store.drafts().draft(id);
    if (!draft || indexOfID(m_store.snippets(), id) < 0 || hasNoNumberLeft(id))
        return;
    if (undoManager != nullptr)
        undoManager->beginUndoGrouping();
    clearBanner();
    VersionStore& versions = m_store.versions();
    if (versions.writable() && !versions.data().pendingPurge.contains(id)) {
        const AddedVersion added = addVersion(id, *draft, VersionStore::Kind::saved, std::nullopt);
        if (undoManager != nullptr) {
            undoManager->registerUndo(&versions, [versions = QPointer<VersionStore>(&versions), id, added,
                                                  manager = QPointer<UndoManager>(undoManager)] {
                if (versions)
                    versions->undoHistoryChange(id, {added.version}, added.trimmed, saveVersionAction,
                                                manager);
            });
            undoManager->setActionName(saveVersionAction);
        }
    }
    const qsizetype index = indexOfID(m_store.snippets(), id);
    if (index >= 0) {
        registerTextUndo(undoManager, id, m_store.snippets().at(index).text, m_store.drafts().draft(id),
                         saveVersionAction, std::nullopt);
        replaceSavedText(id, *draft);
        m_store.setDraft(std::nullopt, id, true);
    }
    m_store.setPublicationNote(id, versions.writable() ? std::nullopt
                                                       : std::optional<QString>(historyNotWritableNote));
    m_store.raiseDraftRevision();
    if (undoManager != nullptr)
        undoManager->endUndoGrouping();
}

bool SnippetsWindowModel::canRevert() const {
    return selectedDraft().has_value();
}

void SnippetsWindowModel::revert(QWidget* window) {
    if (!canRevert() || window == nullptr || !m_presentAlert)
        return;
    m_presentAlert(
        window, discardChangesAlert(),
        [model = QPointer<SnippetsWindowModel>(this), window = QPointer<QWidget>(window)](int answer) {
            if (answer != discardChangesRevertButton || !model)
                return;
            model->revertDraft(window ? &model->undoManager() : nullptr);
        });
}

AlertRequest SnippetsWindowModel::discardChangesAlert() {
    return {QStringLiteral("Discard unsaved changes?"),
            QStringLiteral("Revert returns to the saved text. Undo brings your unsaved changes back."),
            {QStringLiteral("Cancel"), QStringLiteral("Revert")},
            std::nullopt,
            0};
}

void SnippetsWindowModel::revertDraft(UndoManager* undoManager) {
    const std::optional<QString> draft = selectedDraft();
    if (!draft)
        return;
    const QUuid id = *m_selectedID;
    const qsizetype index = indexOfID(m_store.snippets(), id);
    if (index < 0)
        return;
    clearBanner();
    const QString savedText = m_store.snippets().at(index).text;
    registerTextUndo(undoManager, id, savedText, draft, revertAction, std::nullopt);
    replaceSavedText(id, savedText);
    m_store.setDraft(std::nullopt, id, true);
}

void SnippetsWindowModel::restoreVersion(const VersionStore::Version& version, UndoManager* undoManager) {
    VersionStore& versions = m_store.versions();
    if (m_store.isReadOnly() || !versions.writable() || !m_store.drafts().isWritable() || !m_selectedID)
        return;
    const QUuid id = *m_selectedID;
    const qsizetype index = indexOfID(m_store.snippets(), id);
    if (index < 0)
        return;
    const QString savedText = m_store.snippets().at(index).text;
    if (version.text == savedText || !versions.versions(id).contains(version))
        return;
    std::optional<VersionStore::Version> earlier;
    if (const std::optional<QString> draft = m_store.drafts().draft(id)) {
        earlier = newestWithText(versions.versions(id), *draft, [&](const VersionStore::Version& candidate) {
            return candidate.kind == VersionStore::Kind::unsavedBeforeRestore &&
                   candidate.number != version.number;
        });
        if (!earlier)
            earlier = keepText(id, *draft, VersionStore::Kind::unsavedBeforeRestore, version.number);
    } else {
        earlier = newestWithText(versions.versions(id), savedText);
        if (!earlier)
            earlier = keepText(id, savedText, VersionStore::Kind::beforeRestore, version.number);
    }
    if (!earlier)
        return;
    m_store.flushPendingSave();
    if (m_store.isDirty() || versions.saveError() || m_store.drafts().saveError()) {
        // Clicking Restore must not end in silence: the save-state line shows why nothing happened.
        m_statusCenter.setLastError(
            m_store.saveError().value_or(versions.saveError().value_or(m_store.drafts().saveError().value_or(
                QStringLiteral("Couldn't restore: saving is still pending.")))));
        return;
    }
    applyRestore(id, version.text, std::nullopt, restoreVersionAction, versions.clearGeneration(),
                 undoManager);
    if (m_store.publicationNote(id)) {
        m_store.setPublicationNote(id, std::nullopt);
        m_store.raiseDraftRevision();
    }
    setSelectedVersionNumber(std::nullopt);
    const QString message = QStringLiteral("Restored Version ") + QString::number(version.number) +
                            QStringLiteral(". Your earlier text is saved as Version ") +
                            QString::number(earlier->number) + QStringLiteral(" in History.");
    setRestoreMessage(message);
    m_restoredVersionNumber = version.number;
    m_restoreEditorNeedsFocus = true;
    setHighlightedRestoreVersionNumber(version.number);
    m_restoreHighlightTask.cancel();
    m_restoreHighlightTask =
        m_scheduler.after(restoreHighlightSeconds, [model = QPointer<SnippetsWindowModel>(this)] {
            if (!model)
                return;
            model->setHighlightedRestoreVersionNumber(std::nullopt);
            model->m_restoreHighlightTask = ScheduledTask();
        });
    observeUndoForRestore(undoManager);
    m_announce(message);
}

void SnippetsWindowModel::applyRestore(const QUuid& id, const QString& savedText,
                                       const std::optional<QString>& draft, const QString& actionName,
                                       std::optional<qint64> clearGeneration, UndoManager* undoManager) {
    const qsizetype index = indexOfID(m_store.snippets(), id);
    if (index < 0)
        return;
    const QString currentSaved = m_store.snippets().at(index).text;
    const std::optional<QString> currentDraft = m_store.drafts().draft(id);
    if (clearGeneration && *clearGeneration != m_store.versions().clearGeneration() &&
        !keepTextsAfterClearedHistory(id, savedText, currentSaved, currentDraft, undoManager))
        return;
    registerTextUndo(undoManager, id, currentSaved, currentDraft, actionName, clearGeneration);
    replaceSavedText(id, savedText);
    m_store.setDraft(draft, id, true);
}

bool SnippetsWindowModel::keepTextsAfterClearedHistory(const QUuid& id, const QString& newSavedText,
                                                       const QString& savedText,
                                                       const std::optional<QString>& draft,
                                                       UndoManager* undoManager) {
    const bool undoing = undoManager != nullptr && undoManager->isUndoing();
    const QString message = QStringLiteral("Couldn't ") +
                            (undoing ? QStringLiteral("undo") : QStringLiteral("redo")) +
                            QStringLiteral(" Restore Version: your text couldn't be saved in History.");
    const auto fail = [&] {
        m_statusCenter.setLastError(message);
        return false;
    };
    VersionStore& versions = m_store.versions();
    const std::optional<VersionStore::Version> savedKeeper =
        savedText == newSavedText ? std::nullopt : newestWithText(versions.versions(id), savedText);
    const std::optional<qint64> savedKeeperNumber =
        savedKeeper ? std::optional<qint64>(savedKeeper->number) : std::nullopt;
    std::optional<VersionStore::Version> draftKeeper;
    if (draft) {
        draftKeeper = newestWithText(versions.versions(id), *draft);
        if (!draftKeeper)
            draftKeeper = keepText(id, *draft, VersionStore::Kind::unsavedBeforeRestore, savedKeeperNumber);
        if (!draftKeeper)
            return fail();
    }
    if (savedText != newSavedText && !savedKeeper) {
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

void SnippetsWindowModel::handleTextUndo(const QUuid& id, const QString& savedText,
                                         const std::optional<QString>& draft, const QString& actionName,
                                         std::optional<qint64> clearGeneration,
                                         const QPointer<UndoManager>& undoManager) {
    applyRestore(id, savedText, draft, actionName, clearGeneration, undoManager.data());
    clearBanner();
}

void SnippetsWindowModel::observeUndoForRestore(UndoManager* undoManager) {
    removeRestoreObservers();
    if (undoManager == nullptr)
        return;
    const QPointer<UndoManager> manager(undoManager);
    const auto onClose = [this, manager] {
        if (!m_restoreMessage)
            return;
        if (lastUndoIsRestore(manager.data()))
            emit changed();
        else
            clearBanner();
    };
    const auto onUndoOrRedo = [this] {
        if (m_restoreMessage)
            clearBanner();
    };
    m_restoreObservers = {connect(undoManager, &UndoManager::didCloseUndoGroup, this, onClose),
                          connect(undoManager, &UndoManager::didUndoChange, this, onUndoOrRedo),
                          connect(undoManager, &UndoManager::didRedoChange, this, onUndoOrRedo)};
}

void SnippetsWindowModel::undoRestore(UndoManager* undoManager) {
    if (lastUndoIsRestore(undoManager))
        undoManager->undo();
    else
        clearBanner();
}

bool SnippetsWindowModel::lastUndoIsRestore(const UndoManager* undoManager) {
    return undoManager != nullptr && undoManager->canUndo() &&
           undoManager->undoActionName() == restoreVersionAction;
}

void SnippetsWindowModel::deleteOlderVersions(const QUuid& id, qint64 number, UndoManager* undoManager) {
    if (m_store.isReadOnly() || !m_store.versions().writable())
        return;
    clearBanner();
    m_store.versions().deleteOlderVersions(id, QStringLiteral("Delete Older Versions"), undoManager, number);
}

void SnippetsWindowModel::resetUsageCount(UndoManager* undoManager) {
    if (!m_showsUsageReset || !m_selectedID)
        return;
    m_store.usage().resetCount(*m_selectedID, undoManager);
    setShowsUsageReset(false);
}

// Texts and facts.

SnippetsWindowModel::VersionFooter SnippetsWindowModel::versionFooter(const Snippet& snippet) const {
    return {versionFooterStatus(snippet), m_selectedID == snippet.id && canSaveVersion()};
}

std::optional<QString> SnippetsWindowModel::versionFooterStatus(const Snippet& snippet) const {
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
    const QString saved = savedText(snippet.id).value_or(snippet.text);
    if (const std::optional<qint64> number =
            savedVersionNumber(snippet.id, saved, m_store.versions().versions(snippet.id)))
        return QStringLiteral("Saved \u00b7 Version ") + QString::number(*number);
    return QStringLiteral("Saved");
}

std::optional<QString> SnippetsWindowModel::savedText(const QUuid& id) const {
    const qsizetype index = indexOfID(m_store.snippets(), id);
    if (index < 0)
        return std::nullopt;
    return m_store.snippets().at(index).text;
}

std::optional<qint64>
SnippetsWindowModel::savedVersionNumber(const QUuid& id, const QString& savedText,
                                        const QList<VersionStore::Version>& versions) const {
    if (m_selectedID == id && m_restoredVersionNumber) {
        const bool restoredHoldsText =
            std::ranges::any_of(versions, [&](const VersionStore::Version& version) {
                return version.number == *m_restoredVersionNumber && version.text == savedText;
            });
        if (restoredHoldsText)
            return m_restoredVersionNumber;
    }
    return VersionHistoryTexts::versionNumberMatching(savedText, versions);
}

bool SnippetsWindowModel::versionsContainText(const QString& text,
                                              const QList<VersionStore::Version>& versions) {
    return std::ranges::any_of(versions,
                               [&](const VersionStore::Version& version) { return version.text == text; });
}

QString SnippetsWindowModel::textCountsLine(const QString& text) {
    const qsizetype lines = text.isEmpty() ? 0 : VersionDiff::splitLines(text).size();
    return counted(lines, QStringLiteral("line"), QStringLiteral("lines")) + QStringLiteral(" \u00b7 ") +
           counted(UnicodeText::characterCount(text), QStringLiteral("character"),
                   QStringLiteral("characters"));
}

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

bool SnippetsWindowModel::resolveUnsaved(UnsavedChoice choice, UndoManager* undoManager) {
    switch (choice) {
    case UnsavedChoice::cancel:
        return false;
    case UnsavedChoice::keepDrafts: {
        m_store.flushPendingSave();
        if (!m_store.isDirty() && !m_store.drafts().saveError())
            return true;
        m_statusCenter.setLastError(QStringLiteral("Couldn't keep drafts: ") +
                                    m_store.drafts().saveError().value_or(m_store.saveError().value_or(
                                        QStringLiteral("saving is still pending."))));
        return false;
    }
    case UnsavedChoice::saveAll:
        break;
    }
    const QList<Snippet> withDrafts = m_store.snippetsWithDrafts();
    if (undoManager != nullptr)
        undoManager->beginUndoGrouping();
    for (const Snippet& snippet : withDrafts)
        saveDraft(snippet.id, undoManager);
    if (undoManager != nullptr) {
        setLocalizedActionName(*undoManager, QStringLiteral("Save All"));
        undoManager->endUndoGrouping();
    }
    m_store.flushPendingSave();
    const VersionStore& versions = m_store.versions();
    const bool failed =
        m_store.isDirty() || m_store.drafts().saveError() || (versions.writable() && versions.saveError());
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

QString SnippetsWindowModel::registrationStatusText(bool accessibilityGranted, qint64 failureCount) {
    if (!accessibilityGranted)
        return QStringLiteral("Paste permission off");
    if (failureCount < 1)
        return QStringLiteral("Ready to paste");
    return counted(failureCount, QStringLiteral("shortcut"), QStringLiteral("shortcuts")) +
           QStringLiteral(" couldn't register");
}
