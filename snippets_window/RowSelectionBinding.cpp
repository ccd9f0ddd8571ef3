#include "snippets_window/RowSelectionBinding.h"

#include "snippets_window/SnippetRowsModel.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

RowSelectionBinding::RowSelectionBinding(QAbstractItemView& view, SnippetRowsModel& rows,
                                         SnippetsWindowModel& model)
    : QObject(&view), m_view(view), m_rows(rows), m_model(model) {
    connect(view.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RowSelectionBinding::takeViewSelection);
    connect(&rows, &QAbstractItemModel::modelReset, this, &RowSelectionBinding::showModelSelection);
    connect(&model.list(), &SnippetListState::selectedIDChanged, this,
            &RowSelectionBinding::showModelSelection);
    showModelSelection();
}

void RowSelectionBinding::showModelSelection() {
    if (m_syncing)
        return;
    m_syncing = true;
    const std::optional<QUuid>& id = m_model.list().selectedID();
    const int row = id ? m_rows.rowOf(*id) : -1;
    QItemSelectionModel* selection = m_view.selectionModel();
    if (row < 0) {
        selection->clearSelection();
    } else {
        const QModelIndex index = m_rows.index(row, 0);
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_view.scrollTo(index);
    }
    m_syncing = false;
}

void RowSelectionBinding::takeViewSelection() {
    if (m_syncing)
        return;
    // Any selected cell names its row: the list shows one column of the rows, the table all four.
    const QModelIndexList selected = m_view.selectionModel()->selectedIndexes();
    const Snippet* snippet = selected.isEmpty() ? nullptr : m_rows.snippetAt(selected.constFirst().row());
    if (!selected.isEmpty() && !snippet)
        return;
    // A row the user took the highlight from (Ctrl+click) selects nothing: the editor and Delete follow what
    // the rows show.
    m_syncing = true;
    m_model.list().setSelectedID(snippet ? std::optional<QUuid>(snippet->id) : std::nullopt);
    m_syncing = false;
    // Selecting may refilter the rows, which resets the view's selection.
    showModelSelection();
}
