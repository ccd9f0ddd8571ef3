#pragma once

#include <QStyledItemDelegate>

class DiffLineModel;
class QTextLayout;

// Draws one line of a comparison: the +/− gutter, the text wrapped to the width, changed words marked.
class DiffLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int horizontalPadding = 14;
    static constexpr int verticalPadding = 3;
    static constexpr int gutterWidth = 12;
    static constexpr int gutterSpacing = 12;

    DiffLineDelegate(const DiffLineModel& lines, QWidget* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int textWidth() const;
    // Lays the line's text out in `layout` at the text width; returns its height.
    qreal layOut(QTextLayout& layout, int row) const;

    const DiffLineModel& m_lines;
    QWidget* m_view;
};
