#pragma once

#include <QStyledItemDelegate>

// Paints the Snippets window's rows from SnippetRowsModel's roles: in the sidebar a whole row (name, pencil
// mark of a draft, shortcut warning, keycap), in the table the Name cell (name and pencil mark) and the
// Shortcut cell (warning and keycap). No widget per row.
class SnippetRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Layout { sidebarRow, tableCells };

    static constexpr int rowMinimumHeight = 30;
    static constexpr int markSide = 14;
    static constexpr int spacing = 10;

    explicit SnippetRowDelegate(Layout layout, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // Where the warning icon of the row or cell goes, or an empty rectangle when there is none.
    QRect warningRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintName(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                   QRect area) const;
    // Paints the warning and keycap from the right edge of `area`; answers the part of `area` left over.
    QRect paintShortcut(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                        QRect area, Qt::Alignment alignment) const;

    Layout m_layout;
};
