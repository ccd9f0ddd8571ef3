/*
 * Serves a ready-made list of report rows to a table view. It neither sorts nor filters: the
 * caller hands over rows already in order, together with the sort key they follow, which is used
 * only to describe the header to screen readers. Column numbers are positions in
 * StatisticsReport::allColumns, for cells and headers alike. Two custom roles tell the cell
 * delegate which cells need a tag or a badge.
 */
#include "info_windows/StatisticsTableModel.h"

#include "platform/ui/SystemColors.h"

#include <QFont>
#include <QFontDatabase>

StatisticsTableModel::StatisticsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rows and sort key change inside one reset, so a view never reads new rows with the old header
// description. The reset also invalidates existing indexes, so a view's selection does not survive
// it.
void StatisticsTableModel::setRows(QList<StatisticsReport::Row> rows, StatisticsReport::SortKey sortedBy) {
    beginResetModel();
    m_rows = std::move(rows);
    m_sortedBy = sortedBy;
    endResetModel();
}

int StatisticsTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int StatisticsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(StatisticsReport::allColumns.size());
}

QVariant StatisticsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const StatisticsReport::Row& row = m_rows[index.row()];
    const auto column = StatisticsReport::allColumns[static_cast<size_t>(index.column())];
    using Column = StatisticsReport::Column;
    // Count columns share right alignment and a fixed-width font, so that digits line up from row
    // to row.
    const bool count = column == Column::week || column == Column::recent || column == Column::lifetime;
    switch (role) {
    case Qt::AccessibleTextRole:
        // The tag the delegate draws after a deleted snippet's name is read with it.
        if (column == Column::snippet && row.deleted)
            return row.name + QStringLiteral(", deleted");
        // The other cells are read aloud exactly as they are displayed.
        [[fallthrough]];
    case Qt::DisplayRole:
        switch (column) {
        case Column::snippet:
            return row.name;
        case Column::shortcut:
            return row.shortcut;
        case Column::week:
            return UsageStore::formatCount(row.week);
        case Column::recent:
            return UsageStore::formatCount(row.recent);
        case Column::lifetime:
            return UsageStore::formatCount(row.lifetime);
        case Column::lastUsed:
            // Uses the same test as neverUsedRole, so the text and the badge agree.
            return row.lifetime == 0 ? QStringLiteral("Never used") : row.lastUsed;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (count ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::FontRole:
        if (count)
            return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        return {};
    case Qt::ForegroundRole:
        if (column == Column::lastUsed)
            return SystemColors::secondaryLabel();
        return {};
    case Qt::ToolTipRole:
        // Gives the full name, which the column may be too narrow to show.
        return column == Column::snippet ? QVariant(row.name) : QVariant();
    case deletedRole:
        // This role and the next describe the row and answer the same in each column; the delegate
        // picks the column to decorate.
        return row.deleted;
    case neverUsedRole:
        return row.lifetime == 0;
    }
    return {};
}

QVariant StatisticsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the table go to the base class, before section is used
    // as an index.
    if (orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(StatisticsReport::allColumns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const StatisticsReport::Column column = StatisticsReport::allColumns[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole)
        return StatisticsReport::columnTitle(column);
    // The arrow tells the eye; this tells readers.
    if (role == Qt::AccessibleDescriptionRole && column == m_sortedBy.column)
        return m_sortedBy.reverse ? QStringLiteral("Sorted descending") : QStringLiteral("Sorted ascending");
    return QAbstractTableModel::headerData(section, orientation, role);
}
