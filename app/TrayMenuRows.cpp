/*
 * Keeps one menu row per snippet, in the store's order. Changes in the store or the conflicts only
 * mark the rows as outdated and queue one update; a reader that comes sooner runs it at once, and
 * the queued call then finds nothing to do. An update either refreshes rows in place and emits
 * rowsChanged, or rebuilds the list and emits layoutChanged, so both signals can arrive from
 * inside a call to `rows()` or `rowOfItem()`.
 */
#include "app/TrayMenuRows.h"

#include "library/DraftStore.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"

#include <QHash>

TrayMenuRows::TrayMenuRows(SnippetStore& store, StatusCenter& status, std::function<int()> newItemID,
                           QObject* parent)
    : QObject(parent), m_store(store), m_status(status), m_newItemID(std::move(newItemID)) {
    for (void (SnippetStore::*change)() :
         {&SnippetStore::snippetsChanged, &SnippetStore::draftRevisionChanged})
        connect(&m_store, change, this, &TrayMenuRows::requestUpdate);
    connect(&m_status, &StatusCenter::conflictedSnippetIDsChanged, this, &TrayMenuRows::requestUpdate);
    // A library that has just loaded gets its rows on the next turn, after its shortcuts.
    requestUpdate();
}

const std::vector<TrayMenuRows::Row>& TrayMenuRows::rows() {
    update();
    return m_rows;
}

// Null for an id without a row, such as that of a removed snippet. The pointer leads into m_rows,
// so the next update may invalidate it.
const TrayMenuRows::Row* TrayMenuRows::rowOfItem(int itemID) {
    update();
    const auto row = std::find_if(m_rows.begin(), m_rows.end(),
                                  [itemID](const Row& candidate) { return candidate.itemID == itemID; });
    return row == m_rows.end() ? nullptr : &*row;
}

// Ten changes in one turn of the event loop lead to a single queued update.
void TrayMenuRows::requestUpdate() {
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &TrayMenuRows::update, Qt::QueuedConnection);
}

// Compares what a row is made from, not the title or shortcut text derived from it. A further
// snippet field that affects the row must be added here, or its changes go unnoticed.
bool TrayMenuRows::rowIsCurrent(const Row& row, const Snippet& snippet, bool problem, bool hasDraft) const {
    return row.snippetID == snippet.id && row.label == snippet.label && row.keyCode == snippet.keyCode &&
           row.modifiers == snippet.modifiers && row.hasConflict == problem && row.hasDraft == hasDraft;
}

TrayMenuRows::Row TrayMenuRows::makeRow(const Snippet& snippet, bool problem, bool hasDraft,
                                        int itemID) const {
    // The model expects a set of conflicted ids, so the flag becomes a set with just this snippet
    // or an empty one.
    const MenuBarModel::Row model(snippet, problem ? QSet<QUuid>{snippet.id} : QSet<QUuid>{}, hasDraft);
    return Row{snippet.id,      itemID,          model.title,      model.shortcut,
               model.isEnabled, problem,         hasDraft,         model.accessibilityLabel,
               snippet.label,   snippet.keyCode, snippet.modifiers};
}

void TrayMenuRows::update() {
    if (!m_updatePending)
        return;
    // Cleared before the work, so a change made by a listener of the signals below queues a new
    // update.
    m_updatePending = false;
    const QList<Snippet>& snippets = m_store.snippets();
    const QSet<QUuid>& problems = m_status.conflictedSnippetIDs();
    const DraftStore& drafts = m_store.drafts();
    const auto hasDraft = [&](const Snippet& snippet) { return drafts.draft(snippet.id).has_value(); };

    // An edit in place (a rename, a new shortcut, a draft) leaves every row where it was.
    const bool sameOrder =
        std::size_t(snippets.size()) == m_rows.size() &&
        std::equal(m_rows.begin(), m_rows.end(), snippets.begin(),
                   [](const Row& row, const Snippet& snippet) { return row.snippetID == snippet.id; });
    // Sizes are compared first because std::equal would run past a shorter snippet list. No
    // snippets and no rows also count as the same order, and nothing is emitted.
    if (sameOrder) {
        QList<int> changed;
        for (std::size_t index = 0; index < m_rows.size(); ++index) {
            const Snippet& snippet = snippets.at(qsizetype(index));
            const bool problem = problems.contains(snippet.id);
            const bool draft = hasDraft(snippet);
            Row& row = m_rows[index];
            if (rowIsCurrent(row, snippet, problem, draft))
                continue;
            row = makeRow(snippet, problem, draft, row.itemID);
            changed.append(row.itemID);
        }
        // Emitted after the loop, so listeners find all rows up to date; no signal goes out if no
        // row differed.
        if (!changed.isEmpty())
            emit rowsChanged(changed);
        return;
    }

    // Rows came, went or moved: each snippet keeps its row, and its id, where it had one.
    QHash<QUuid, std::size_t> previous;
    previous.reserve(qsizetype(m_rows.size()));
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        previous.insert(m_rows[index].snippetID, index);
    // With rows A, B, C under ids 1, 2, 3 and snippets now C, A, D, the result is C with 3, A with
    // 1 and D with a new id; 2 goes with B.
    std::vector<Row> rows;
    rows.reserve(std::size_t(snippets.size()));
    for (const Snippet& snippet : snippets) {
        const bool problem = problems.contains(snippet.id);
        const bool draft = hasDraft(snippet);
        const auto kept = previous.constFind(snippet.id);
        if (kept == previous.cend()) {
            rows.push_back(makeRow(snippet, problem, draft, m_newItemID()));
            continue;
        }
        // An unchanged row is moved out of the old list, which is replaced below. This relies on
        // each snippet id occurring once; a repeated one would give two rows the same item id.
        Row& row = m_rows[*kept];
        rows.push_back(rowIsCurrent(row, snippet, problem, draft)
                           ? std::move(row)
                           : makeRow(snippet, problem, draft, row.itemID));
    }
    m_rows = std::move(rows);
    emit layoutChanged();
}
