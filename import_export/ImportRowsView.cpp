/*
 * Keeps the view's selection equal to the model's check boxes, which hold the real choice. Space
 * changes a box, and the model's dataChanged then selects the ticked rows again. A selection made
 * from outside, as by a screen reader, runs the other way through selectionChanged into the box.
 * m_selectingTicked marks the view's own selecting, so that it is not taken for a user's choice.
 */
#include "import_export/ImportRowsView.h"

#include <QKeyEvent>

ImportRowsView::ImportRowsView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Many rows can be ticked at once, so the selection that mirrors them must hold many too.
    setSelectionMode(QAbstractItemView::MultiSelection);
    // Tab leaves the table rather than walking its cells.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    // The selected rows are for screen readers; the check boxes show them, so no fill does.
    QPalette quiet = palette();
    quiet.setBrush(QPalette::Highlight, Qt::transparent);
    setPalette(quiet);
}

void ImportRowsView::setModel(QAbstractItemModel* model) {
    // The base call comes first because it creates the selection model that selectTickedRows
    // fills.
    QTableView::setModel(model);
    if (model == nullptr)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &ImportRowsView::selectTickedRows);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ImportRowsView::selectTickedRows);
    connect(model, &QAbstractItemModel::dataChanged, this, &ImportRowsView::selectTickedRows);
    // A model may arrive with rows already ticked, and no signal would announce them.
    selectTickedRows();
}

QItemSelectionModel::SelectionFlags ImportRowsView::selectionCommand(const QModelIndex&,
                                                                     const QEvent*) const {
    // The view asks here what a click or key should do to the selection, so only the current index
    // moves. Calls made directly on the selection model do not pass through here.
    return QItemSelectionModel::NoUpdate;
}

void ImportRowsView::keyPressEvent(QKeyEvent* event) {
    // Works from any column, since toggleRow goes to the box in the first one. Space with a
    // modifier is left to the base class.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) &&
        event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        toggleRow(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void ImportRowsView::toggleRow(int row) {
    const QModelIndex box = model()->index(row, 0);
    // Duplicates lack both flags, so Space on one does nothing.
    if (!(model()->flags(box) & Qt::ItemIsUserCheckable) || !(model()->flags(box) & Qt::ItemIsEnabled))
        return;
    const bool ticked = box.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    // The view is not updated here: the model's dataChanged leads to selectTickedRows before this
    // call returns.
    model()->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void ImportRowsView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTableView::selectionChanged(selected, deselected);
    if (m_selectingTicked || model() == nullptr)
        return;
    // A screen reader selected or unselected a row: tick or untick it.
    QList<int> rows;
    for (const QItemSelection* change : {&selected, &deselected}) {
        for (const QModelIndex& index : change->indexes()) {
            // A selected row arrives as one index for each column, so its number is taken only
            // once.
            if (!rows.contains(index.row()))
                rows.append(index.row());
        }
    }
    for (int row : rows) {
        const QModelIndex box = model()->index(row, 0);
        const bool ticked = box.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        // Acts only where box and selection disagree: a selected row with an empty box is ticked,
        // one already ticked is left alone.
        if (ticked != selectionModel()->isRowSelected(row, {}))
            toggleRow(row);
    }
    // A row that cannot be ticked goes back as it was.
    selectTickedRows();
}

void ImportRowsView::selectTickedRows() {
    if (model() == nullptr || selectionModel() == nullptr || m_selectingTicked)
        return;
    // The select call below triggers selectionChanged, which would otherwise treat the new
    // selection as input and call back into this method.
    m_selectingTicked = true;
    QItemSelection ticked;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex box = model()->index(row, 0);
        if (box.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked)
            ticked.select(box, model()->index(row, model()->columnCount() - 1));
    }
    // Replaces the old selection in one step, and with no ticked rows simply clears it.
    selectionModel()->select(ticked, QItemSelectionModel::ClearAndSelect);
    m_selectingTicked = false;
}

void ImportRowsView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The ring goes round the whole row, not the current cell alone.
    viewport()->update();
}

void ImportRowsView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // The delegate draws the ring only while the view has the focus, so all cells of the row must
    // be painted again when that changes.
    viewport()->update();
}

void ImportRowsView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}
