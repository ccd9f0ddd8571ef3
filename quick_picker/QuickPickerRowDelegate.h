#pragma once

#include <QStyledItemDelegate>

// Draws one Quick Picker row, left to right: the orange warning symbol when the snippet's shortcut has a
// problem, the name (cut at the end when space runs out) and the shortcut (never cut).
class QuickPickerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 34;
    static inline const QString warningSymbol = QStringLiteral("exclamationmark.triangle.fill");

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
