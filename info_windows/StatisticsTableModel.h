#pragma once

#include "info_windows/StatisticsReport.h"

#include <QAbstractTableModel>
#include <QList>

// The Statistics table's six columns over the visible rows.
class StatisticsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role { deletedRole = Qt::UserRole + 1, neverUsedRole };

    explicit StatisticsTableModel(QObject* parent = nullptr);

    // The rows in the order of `sortedBy`, whose column's header tells readers which way it sorts.
    void setRows(QList<StatisticsReport::Row> rows, StatisticsReport::SortKey sortedBy);
    const QList<StatisticsReport::Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<StatisticsReport::Row> m_rows;
    StatisticsReport::SortKey m_sortedBy;
};
