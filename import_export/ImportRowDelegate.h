#pragma once

#include <QStyledItemDelegate>

// Draws an import row's keycap, elided when the shortcut is longer than its column, and its status pill with
// the notes under it; the check box and name are the style's own.
class ImportRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int padding = 12;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // One height for every row, tall enough for the notes that some row of the file carries: a list of
    // tens of thousands of rows never measures each one.
    static int rowHeight(const QFont& font, bool anyChangedRow, bool anyWindowsNote);
    static QFont captionFont(const QFont& font);
    static QFont noteFont(const QFont& font);

protected:
    // A row's name is one line of plain text, isolated from its own direction marks.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    static QStyleOptionViewItem inset(const QStyleOptionViewItem& option);
    static void paintDivider(QPainter* painter, const QStyleOptionViewItem& option);
    void paintKeycap(QPainter* painter, const QStyleOptionViewItem& option, const QRect& area,
                     const QModelIndex& index) const;
    void paintStatus(QPainter* painter, const QRect& area, const QModelIndex& index) const;
};
