/*
 * Serves the lines by role from a list that is only ever replaced whole. setLines() does so inside
 * a model reset, which makes views drop their old indexes.
 */
#include "snippets_window/DiffLineModel.h"

DiffLineModel::DiffLineModel(QObject* parent) : QAbstractListModel(parent) {}

void DiffLineModel::setLines(QList<VersionDiff::Line> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int DiffLineModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant DiffLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const VersionDiff::Line& line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case Qt::AccessibleTextRole:
        return line.accessibilityText();
    case KindRole:
        return int(line.kind);
    default:
        return {};
    }
}
