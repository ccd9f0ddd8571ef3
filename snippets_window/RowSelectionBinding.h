#pragma once

#include <QObject>

class QAbstractItemView;
class SnippetRowsModel;
class SnippetsWindowModel;

// Keeps a list's or table's selected row and the window model's selected snippet the same, both ways.
class RowSelectionBinding : public QObject {
    Q_OBJECT
public:
    RowSelectionBinding(QAbstractItemView& view, SnippetRowsModel& rows, SnippetsWindowModel& model);

private:
    void showModelSelection();
    void takeViewSelection();

    QAbstractItemView& m_view;
    SnippetRowsModel& m_rows;
    SnippetsWindowModel& m_model;
    bool m_syncing = false;
};
