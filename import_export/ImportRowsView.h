#pragma once

#include <QTableView>

// The import preview's table. Its current row is ringed while it has the focus; Up and Down move it and Space
// ticks or unticks its check box. The rows a screen reader sees as selected are the rows chosen to import, so
// a reader's Toggle on a row ticks or unticks it as a click on its check box does; clicks and keys never
// select by themselves.
class ImportRowsView : public QTableView {
    Q_OBJECT
public:
    explicit ImportRowsView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void toggleRow(int row);
    // Selects exactly the ticked rows.
    void selectTickedRows();

    bool m_selectingTicked = false;
};
