#pragma once

#include <QStyledItemDelegate>

// Draws the Statistics cells that are more than text: the "deleted" tag after a deleted snippet's name and
// the "Never used" badge.
class StatisticsCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
