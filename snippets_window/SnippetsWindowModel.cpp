#include "snippets_window/SnippetsWindowModel.h"

#include "library/SnippetStore.h"
#include "window_requests/AppWindow.h"

#include <limits>

SnippetsWindowModel::SnippetsWindowModel(SnippetStore& store, QObject* parent)
    : QObject(parent), m_store(store) {}

QWidget* SnippetsWindowModel::window() {
    return AppWindow(AppWindow::snippets).window();
}

void SnippetsWindowModel::setWindow(QWidget* window) {
    AppWindow(AppWindow::snippets).setWindow(window);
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

void SnippetsWindowModel::newSnippet() {
    if (m_store.isReadOnly())
        return;
    const Snippet snippet = m_store.newSnippet();
    setShortcutFilter(std::nullopt);
    setSearchText(QString());
    setSelectedID(snippet.id);
}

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

bool SnippetsWindowModel::canRevert() const {
    return selectedDraft().has_value();
}
