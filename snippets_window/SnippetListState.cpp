/*
 * Turns the library's snippets into the rows the window lists and keeps a selection among them. A
 * setter that affects the rows stores its value, emits its signal and then calls refilter, which
 * filters, sorts, compares the result with the former rows and repairs the selection. Rows are
 * positions in m_listed, so m_listed and m_rowPositions have to be replaced together. While
 * m_isUpdating is set, a nested refilter returns at once, which lets refilter call setSelectedID
 * although that calls refilter itself. Sort order and view mode are also written to the settings
 * and read back at construction.
 */
#include "snippets_window/SnippetListState.h"

#include "library/SnippetStore.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

namespace {

// Only a count of exactly 1 takes the singular: "1 snippet", but "0 snippets" and "2 snippets".
QString counted(qsizetype count, const QString& singular, const QString& plural) {
    return QString::number(count) + u' ' + (count == 1 ? singular : plural);
}

// Equal snippets, decided without comparing texts that still share their data.
bool sameRow(const Snippet& row, const Snippet& other) {
    if (row.id != other.id)
        return false;
    // Different data pointers prove nothing, since equal texts can sit in separate buffers, so the
    // full comparison decides then.
    if (row.label.constData() != other.label.constData() || row.text.constData() != other.text.constData())
        return row == other;
    return row.keyCode == other.keyCode && row.modifiers == other.modifiers &&
           SnippetJSONValue::objectsEqual(row.extraFields, other.extraFields);
}

QCollator labelCollator() {
    // The C locale compares code units, which would put "item 10" before "item 2".
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setNumericMode(true);
    // Labels that differ only in case, such as "Apple" and "apple", compare equal, so
    // sortRowsByLabel leaves them in library order.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

SnippetListState::SnippetListState(SnippetStore& store, QSettings& defaults, Announce announce,
                                   std::function<void()> selectionChanged, QObject* parent)
    : QObject(parent), m_store(store), m_defaults(defaults), m_announce(std::move(announce)),
      m_selectionChanged(std::move(selectionChanged)) {
    // A missing or unknown stored value gives the created order. This call also fills the rows for
    // the first time and selects the first one, so with a non-empty library selectionChanged runs
    // before the constructor returns.
    setSortOrder(m_defaults.value(sortOrderKey).toString() == rawValue(SortOrder::alphabetical)
                     ? SortOrder::alphabetical
                     : SortOrder::created);
    setViewMode(m_defaults.value(viewModeKey).toString() == rawValue(ViewMode::table) ? ViewMode::table
                                                                                      : ViewMode::list);
    // A library change keeps the selected snippet listed even if it no longer matches the search.
    // Once it is gone from the library, the first row is selected instead.
    connect(&m_store, &SnippetStore::snippetsChanged, this,
            [this] { refilter(m_store.snippets(), false, true); });
}

// The settings hold these strings and the constructor compares against them, so renaming one would
// make values already stored read as the default.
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
        // A key that does not parse as a UUID gives a null id and is skipped.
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
    // A pending name focus belongs to one snippet, so selecting another one drops it.
    if (m_nameFocusID != id)
        m_nameFocusID.reset();
    emit selectedIDChanged();
    if (m_selectionChanged)
        m_selectionChanged();
    // The snippet selected before may have been listed only because it was selected, and this run
    // drops it if it does not match. After clearing the selection the run is skipped, because it
    // would select the first row again.
    if (m_selectedID)
        refilter(m_store.snippets(), false, true);
}

void SnippetListState::setSearchText(const QString& text) {
    const QString previous = std::exchange(m_searchText, text);
    emit searchTextChanged();
    // A new text drops a selected snippet that does not match it, while setting the same text
    // again keeps it listed.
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
    // The rows are already refiltered here, and with resetSelection no unmatched selected row is
    // among them, so the count is exact. Clearing the filter announces a count too.
    m_announce(counted(rowCount(), QStringLiteral("matching snippet"), QStringLiteral("matching snippets")));
}

void SnippetListState::setFindingShortcut(bool finding) {
    if (m_findingShortcut == finding)
        return;
    m_findingShortcut = finding;
    emit findingShortcutChanged();
}

// There is no early return for an unchanged order, because the constructor relies on this call to
// build the first rows.
void SnippetListState::setSortOrder(SortOrder order) {
    m_sortOrder = order;
    m_defaults.setValue(sortOrderKey, rawValue(order));
    emit sortOrderChanged();
    refilter(m_store.snippets(), false, true);
}

// Both view modes show the same rows, so nothing is refiltered.
void SnippetListState::setViewMode(ViewMode mode) {
    m_viewMode = mode;
    m_defaults.setValue(viewModeKey, rawValue(mode));
    emit viewModeChanged();
}

void SnippetListState::reveal(const QUuid& id, bool focusName) {
    if (focusName)
        m_nameFocusID = id;
    // The filters go first so that the snippet is selected in the full list. An id that the
    // library does not hold ends with the first row selected, because setSelectedID refilters and
    // repairs the selection.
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
    // Reusing the former rows is limited to runs that reset the selection: otherwise the selected
    // snippet has to stay listed even if it does not match, and the former rows might lack it.
    const bool narrowing = resetSelection && rowsNarrowTo(snippets);
    std::vector<qsizetype> positions = filteredPositions(snippets, resetSelection, narrowing);
    // Rows narrowed from sorted rows keep their order.
    if (m_sortOrder == SortOrder::alphabetical && !narrowing)
        sortRowsByLabel(snippets, positions);
    const bool sameList = snippets.isSharedWith(m_listed) && positions == m_rowPositions;
    // This has to run before m_listed and m_rowPositions are replaced, as it compares against
    // them. A library edit that leaves the listed rows equal therefore emits no
    // filteredRowsChanged.
    const bool changed =
        !sameList && !std::ranges::equal(positions, m_rowPositions, [&](qsizetype row, qsizetype shown) {
            return sameRow(snippets.at(row), m_listed.at(shown));
        });
    // Equal rows are taken too, so that the next run finds the list it shares at once.
    m_listed = snippets;
    m_rowPositions = std::move(positions);
    m_rowsFilter =
        RowsFilter{m_searchText, m_shortcutFilter, m_store.draftRevision(), m_sortOrder,
                   m_sortOrder == SortOrder::alphabetical ? labelCollator().locale().name() : QString()};
    if (changed)
        emit filteredRowsChanged();
    // The selection is repaired after filteredRowsChanged, so observers know the new rows before
    // they hear of a new selection. With no rows left, the selection is cleared.
    if (fixSelection && (!m_selectedID || rowOf(*m_selectedID) < 0))
        setSelectedID(m_rowPositions.empty() ? std::nullopt : std::optional<QUuid>(row(0).id));
    // Counts the whole library, not the rows that pass the search and filter.
    const QString footer = counted(snippets.size(), QStringLiteral("snippet"), QStringLiteral("snippets"));
    if (footer != m_footerText) {
        m_footerText = footer;
        emit footerTextChanged();
    }
    m_isUpdating = false;
}

// After "gre", both "greet" and "agree" narrow the rows, while "gr" and "Greet" cause a full run,
// since this containment check is case-sensitive. A changed draft revision also forces a full run,
// because drafts take part in matching.
bool SnippetListState::rowsNarrowTo(const QList<Snippet>& snippets) const {
    // A snippet that contains the longer text contains the shorter one, so it was listed before.
    return m_rowsFilter && snippets.isSharedWith(m_listed) &&
           m_searchText.contains(m_rowsFilter->searchText) &&
           m_rowsFilter->shortcutFilter == m_shortcutFilter &&
           m_rowsFilter->draftRevision == m_store.draftRevision() && m_rowsFilter->sortOrder == m_sortOrder &&
           (m_sortOrder != SortOrder::alphabetical ||
            m_rowsFilter->sortLocale == labelCollator().locale().name());
}

std::vector<qsizetype> SnippetListState::filteredPositions(const QList<Snippet>& snippets,
                                                           bool resetSelection, bool narrowing) const {
    std::vector<qsizetype> positions;
    if (m_searchText.isEmpty() && !m_shortcutFilter) {
        positions.resize(size_t(snippets.size()));
        std::iota(positions.begin(), positions.end(), qsizetype(0));
        return positions;
    }
    std::vector<qsizetype> everyPosition;
    if (!narrowing) {
        everyPosition.resize(size_t(snippets.size()));
        std::iota(everyPosition.begin(), everyPosition.end(), qsizetype(0));
    }
    const QHash<QUuid, QString> drafts = visibleDrafts();
    for (qsizetype position : narrowing ? m_rowPositions : everyPosition) {
        const Snippet& snippet = snippets.at(position);
        // Without this, a snippet edited so that it stops matching would vanish from the list
        // while it is selected.
        if (!resetSelection && m_selectedID == snippet.id) {
            positions.push_back(position);
            continue;
        }
        const auto draft = drafts.constFind(snippet.id);
        bool listed = false;
        if (draft != drafts.cend()) {
            // The draft stands in for the saved text, so words that were removed in the draft no
            // longer match through the text.
            Snippet edited = snippet;
            edited.text = *draft;
            listed = matches(edited, m_searchText, m_shortcutFilter);
        } else {
            listed = matches(snippet, m_searchText, m_shortcutFilter);
        }
        if (listed)
            positions.push_back(position);
    }
    return positions;
}

qsizetype SnippetListState::rowOf(const QUuid& id) const {
    const auto found = std::ranges::find_if(
        m_rowPositions, [&](qsizetype position) { return m_listed.at(position).id == id; });
    return found == m_rowPositions.end() ? -1 : qsizetype(found - m_rowPositions.begin());
}

bool SnippetListState::matches(const Snippet& snippet, const QString& searchText,
                               const std::optional<ShortcutFilter>& filter) {
    // Filter and search both have to pass, and a snippet that lacks a key code or modifiers fails
    // any filter.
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

void SnippetListState::sortRowsByLabel(const QList<Snippet>& snippets, std::vector<qsizetype>& positions) {
    // Making the collation keys is most of a sort, so the keys of the labels are kept between runs.
    const QCollator collator = labelCollator();
    // Keys of different locales cannot be compared, so a new locale empties the cache. Labels no
    // longer in use leave keys behind, hence the size limit: with 100 snippets the cache is
    // emptied once it holds more than 264 keys.
    if (m_sortKeysLocale != collator.locale().name() || m_sortKeys.size() > 2 * snippets.size() + 64) {
        m_sortKeys.clear();
        m_sortKeysLocale = collator.locale().name();
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(positions.size());
    for (qsizetype position : positions) {
        const QString label = snippets.at(position).displayLabel();
        auto known = m_sortKeys.constFind(label);
        if (known == m_sortKeys.cend())
            known = m_sortKeys.insert(label, collator.sortKey(label));
        keys.push_back(*known);
    }
    // A stable sort, so equal labels keep the library's order.
    std::vector<size_t> order(positions.size());
    // Indexes are sorted rather than positions, because keys[i] belongs to positions[i]. Positions
    // {4, 7, 9} labelled c, a, b give the order {1, 2, 0} and so the rows {7, 9, 4}.
    std::iota(order.begin(), order.end(), size_t(0));
    std::ranges::stable_sort(order,
                             [&](size_t left, size_t right) { return keys[left].compare(keys[right]) < 0; });
    std::vector<qsizetype> sorted;
    sorted.reserve(positions.size());
    for (size_t index : order)
        sorted.push_back(positions[index]);
    positions = std::move(sorted);
}

SnippetListState::EmptyState SnippetListState::emptyState() const {
    if (!m_rowPositions.empty())
        return {};
    if (m_shortcutFilter) {
        // The whole library is asked, not the rows, because the search text may be what hides a
        // snippet with this shortcut. In that case the answer falls through to NoMatches.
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
