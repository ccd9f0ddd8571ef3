#include "snippets_window/SnippetListState.h"

#include "library/SnippetStore.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

namespace {

QString counted(qsizetype count, const QString& singular, const QString& plural) {
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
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

SnippetListState::SnippetListState(SnippetStore& store, QSettings& defaults, Announce announce,
                                   std::function<void()> selectionChanged, QObject* parent)
    : QObject(parent), m_store(store), m_defaults(defaults), m_announce(std::move(announce)),
      m_selectionChanged(std::move(selectionChanged)) {
    setSortOrder(m_defaults.value(sortOrderKey).toString() == rawValue(SortOrder::alphabetical)
                     ? SortOrder::alphabetical
                     : SortOrder::created);
    setViewMode(m_defaults.value(viewModeKey).toString() == rawValue(ViewMode::table) ? ViewMode::table
                                                                                      : ViewMode::list);
    connect(&m_store, &SnippetStore::snippetsChanged, this,
            [this] { refilter(m_store.snippets(), false, true); });
}

QString SnippetListState::rawValue(ViewMode mode) {
    return mode == ViewMode::table ? QStringLiteral("table") : QStringLiteral("list");
}

QString SnippetListState::rawValue(SortOrder order) {
    return order == SortOrder::alphabetical ? QStringLiteral("alphabetical") : QStringLiteral("created");
}

QHash<QUuid, QString> SnippetListState::visibleDrafts() const {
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

void SnippetListState::setSelectedID(const std::optional<QUuid>& id) {
    if (id == m_selectedID)
        return;
    m_selectedID = id;
    if (m_nameFocusID != id)
        m_nameFocusID.reset();
    emit selectedIDChanged();
    if (m_selectionChanged)
        m_selectionChanged();
    if (m_selectedID)
        refilter(m_store.snippets(), false, true);
}

void SnippetListState::setSearchText(const QString& text) {
    const QString previous = std::exchange(m_searchText, text);
    emit searchTextChanged();
    refilter(m_store.snippets(), text != previous, true);
}

void SnippetListState::assignShortcutFilter(const std::optional<ShortcutFilter>& filter) {
    if (filter == m_shortcutFilter)
        return;
    m_shortcutFilter = filter;
    emit shortcutFilterChanged();
    refilter(m_store.snippets(), true, true);
}

void SnippetListState::setShortcutFilter(const std::optional<ShortcutFilter>& filter) {
    if (filter == m_shortcutFilter)
        return;
    assignShortcutFilter(filter);
    m_announce(counted(m_filteredRows.size(), QStringLiteral("matching snippet"),
                       QStringLiteral("matching snippets")));
}

void SnippetListState::setFindingShortcut(bool finding) {
    if (m_findingShortcut == finding)
        return;
    m_findingShortcut = finding;
    emit findingShortcutChanged();
}

void SnippetListState::setSortOrder(SortOrder order) {
    m_sortOrder = order;
    m_defaults.setValue(sortOrderKey, rawValue(order));
    emit sortOrderChanged();
    refilter(m_store.snippets(), false, true);
}

void SnippetListState::setViewMode(ViewMode mode) {
    m_viewMode = mode;
    m_defaults.setValue(viewModeKey, rawValue(mode));
    emit viewModeChanged();
}

void SnippetListState::reveal(const QUuid& id, bool focusName) {
    if (focusName)
        m_nameFocusID = id;
    assignShortcutFilter(std::nullopt);
    setSearchText(QString());
    setSelectedID(id);
}

bool SnippetListState::takeNameFocus(const QUuid& id) {
    if (m_nameFocusID != id || m_selectedID != id)
        return false;
    m_nameFocusID.reset();
    return true;
}

void SnippetListState::refilter(const QList<Snippet>& snippets, bool resetSelection, bool fixSelection) {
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

bool SnippetListState::matches(const Snippet& snippet, const QString& searchText,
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

void SnippetListState::sortRowsByLabel(QList<Snippet>& rows) {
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

SnippetListState::EmptyState SnippetListState::emptyState() const {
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
