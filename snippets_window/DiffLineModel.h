#pragma once

#include "library/VersionDiff.h"

#include <QAbstractListModel>

// The lines of a comparison, one row each, for the comparison's line list.
class DiffLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1 };

    explicit DiffLineModel(QObject* parent = nullptr);

    void setLines(QList<VersionDiff::Line> lines);
    const VersionDiff::Line& line(int row) const { return m_lines.at(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<VersionDiff::Line> m_lines;
};
