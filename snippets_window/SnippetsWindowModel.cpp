#include "snippets_window/SnippetsWindowModel.h"

#include "hotkeys/SpokenShortcut.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "window_requests/AppWindow.h"

#include <limits>

SnippetsWindowModel::SnippetsWindowModel(Services services, QObject* parent)
    : QObject(parent), m_store(services.store), m_defaults(services.defaults),
      m_announce(std::move(services.announce)), m_scheduler(services.scheduler),
      m_statusCenter(services.statusCenter), m_undoManager(services.undoManager),
      m_presentAlert(std::move(services.presentAlert)),
      m_shortcutEditor(
          [store = QPointer<SnippetStore>(&m_store)] { return store ? store->snippets() : QList<Snippet>(); },
          m_announce) {}

SnippetsWindowModel::~SnippetsWindowModel() = default;

QWidget* SnippetsWindowModel::window() {
    return AppWindow(AppWindow::snippets).window();
}

void SnippetsWindowModel::setWindow(QWidget* window) {
    AppWindow(AppWindow::snippets).setWindow(window);
}

QString SnippetsWindowModel::rawValue(ViewMode mode) {
    return mode == ViewMode::table ? QStringLiteral("table") : QStringLiteral("list");
}

QString SnippetsWindowModel::rawValue(SortOrder order) {
    return order == SortOrder::alphabetical ? QStringLiteral("alphabetical") : QStringLiteral("created");
}

void SnippetsWindowModel::setHistoryShown(bool shown) {
    m_historyShown = shown;
    emit historyShownChanged();
}

void SnippetsWindowModel::setSelectedVersionNumber(const std::optional<qint64>& number) {
    m_selectedVersionNumber = number;
    emit selectedVersionNumberChanged();
}

void SnippetsWindowModel::setCompareTarget(VersionCompareTarget target) {
    m_compareTarget = target;
    emit compareTargetChanged();
}

void SnippetsWindowModel::setRestoreMessage(const std::optional<QString>& message) {
    m_restoreMessage = message;
    emit restoreMessageChanged();
}

void SnippetsWindowModel::setRestoreEditorNeedsFocus(bool needsFocus) {
    m_restoreEditorNeedsFocus = needsFocus;
}

void SnippetsWindowModel::setColumnVisibility(ColumnVisibility visibility) {
    m_columnVisibility = visibility;
    emit columnVisibilityChanged();
}

void SnippetsWindowModel::setSelectedID(const std::optional<QUuid>& id) {
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    emit selectedIDChanged();
}

void SnippetsWindowModel::setSearchText(const QString& text) {
    m_searchText = text;
    emit searchTextChanged();
}

void SnippetsWindowModel::setShortcutFilter(const std::optional<ShortcutFilter>& filter) {
    if (filter == m_shortcutFilter)
        return;
    m_shortcutFilter = filter;
    emit shortcutFilterChanged();
}

void SnippetsWindowModel::setFindingShortcut(bool finding) {
    m_findingShortcut = finding;
    emit findingShortcutChanged();
}

void SnippetsWindowModel::setSortOrder(SortOrder order) {
    m_sortOrder = order;
    emit sortOrderChanged();
}

void SnippetsWindowModel::setViewMode(ViewMode mode) {
    m_viewMode = mode;
    emit viewModeChanged();
}

void SnippetsWindowModel::setShowsUsageReset(bool shows) {
    m_showsUsageReset = shows;
    emit showsUsageResetChanged();
}

void SnippetsWindowModel::refilter(const QList<Snippet>&, bool, bool) {}

bool SnippetsWindowModel::matches(const Snippet&, const QString&, const std::optional<ShortcutFilter>&) {
    return true;
}

void SnippetsWindowModel::sortByLabel(QList<Snippet>&) {}

SnippetsWindowModel::EmptyState SnippetsWindowModel::emptyState() const {
    return {};
}

void SnippetsWindowModel::newSnippet() {
    if (m_store.isReadOnly())
        return;
    const Snippet snippet = m_store.newSnippet();
    setShortcutFilter(std::nullopt);
    setSearchText(QString());
    setSelectedID(snippet.id);
}

void SnippetsWindowModel::duplicate(const Snippet&) {}
void SnippetsWindowModel::deleteSnippet(const QUuid&, UndoManager*) {}
void SnippetsWindowModel::deleteSelected(UndoManager*) {}
void SnippetsWindowModel::applyEdit(const Snippet&, UndoManager*, UndoManager*) {}
void SnippetsWindowModel::toggleHistory() {}
void SnippetsWindowModel::clearRestoreHighlight() {}
void SnippetsWindowModel::removeRestoreObservers() {}

std::optional<QString> SnippetsWindowModel::selectedDraft() const {
    if (m_store.isReadOnly() || !m_store.drafts().isWritable() || !m_selectedID)
        return std::nullopt;
    return m_store.drafts().draft(*m_selectedID);
}

bool SnippetsWindowModel::canSaveVersion() const {
    if (!selectedDraft())
        return false;
    const VersionStore& versions = m_store.versions();
    if (!versions.writable())
        return true;
    const auto& histories = versions.data().snippets;
    const auto history = histories.find(VersionStore::historyKey(*m_selectedID));
    return history == histories.end() || history->nextNumber != std::numeric_limits<qint64>::max();
}

void SnippetsWindowModel::saveVersion(UndoManager*) {}
void SnippetsWindowModel::saveDraft(const QUuid&, UndoManager*) {}

bool SnippetsWindowModel::canRevert() const {
    return selectedDraft().has_value();
}

void SnippetsWindowModel::revert(QWidget*) {}

AlertRequest SnippetsWindowModel::discardChangesAlert() {
    return {};
}

void SnippetsWindowModel::revertDraft(UndoManager*) {}
void SnippetsWindowModel::restoreVersion(const VersionStore::Version&, UndoManager*) {}
void SnippetsWindowModel::applyRestore(const QUuid&, const QString&, const std::optional<QString>&,
                                       const QString&, std::optional<qint64>, UndoManager*) {}
void SnippetsWindowModel::handleTextUndo(const QUuid&, const QString&, const std::optional<QString>&,
                                         const QString&, std::optional<qint64>,
                                         const QPointer<UndoManager>&) {}
void SnippetsWindowModel::observeUndoForRestore(UndoManager*) {}
void SnippetsWindowModel::undoRestore(UndoManager*) {}

bool SnippetsWindowModel::lastUndoIsRestore(const UndoManager*) {
    return false;
}

void SnippetsWindowModel::deleteOlderVersions(const QUuid&, qint64, UndoManager*) {}
void SnippetsWindowModel::resetUsageCount(UndoManager*) {}

SnippetsWindowModel::VersionFooter SnippetsWindowModel::versionFooter(const Snippet&) const {
    return {};
}

std::optional<QString> SnippetsWindowModel::versionFooterStatus(const Snippet&) const {
    return std::nullopt;
}

std::optional<QString> SnippetsWindowModel::savedText(const QUuid&) const {
    return std::nullopt;
}

std::optional<qint64> SnippetsWindowModel::savedVersionNumber(const QUuid&, const QString&,
                                                              const QList<VersionStore::Version>&) const {
    return std::nullopt;
}

bool SnippetsWindowModel::versionsContainText(const QString&, const QList<VersionStore::Version>&) {
    return false;
}

QString SnippetsWindowModel::textCountsLine(const QString&) {
    return {};
}

SnippetsWindowModel::SaveState SnippetsWindowModel::saveState(bool, const std::optional<QString>&,
                                                              const std::optional<QString>&, bool) {
    return {};
}

QString SnippetsWindowModel::unsavedChangesMessage(const QList<Snippet>&) {
    return {};
}

QStringList SnippetsWindowModel::unsavedSnippetNames() const {
    return {};
}

bool SnippetsWindowModel::resolveUnsaved(UnsavedChoice, UndoManager*) {
    return false;
}

QString SnippetsWindowModel::spokenShortcut(const Snippet& snippet, bool conflicted, bool invalid,
                                            bool duplicate) {
    return SpokenShortcut::forSnippet(snippet, conflicted, invalid, duplicate);
}

QString SnippetsWindowModel::registrationStatusText(bool, qint64) {
    return {};
}
