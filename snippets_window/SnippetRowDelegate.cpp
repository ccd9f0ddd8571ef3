/*
 * Draws a row or cell in layers: the style paints the background and selection, then the shortcut
 * part and the name go on top. In the sidebar the shortcut is painted first from the right edge,
 * and the area it leaves over is handed to the name. In the table each of the two custom cells
 * runs just one of these steps, and the other columns use Qt's own painting. The geometry is
 * worked out again in warningRect for tooltips, so insets and mark sizes have to change in both
 * places.
 */
#include "snippets_window/SnippetRowDelegate.h"

#include "controls/KeycapCell.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "snippets_window/SnippetRowsModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

KeycapPainter::Keycap keycapOf(const QModelIndex& index) {
    return {.combo = index.data(SnippetRowsModel::keycapTextRole).toString(),
            .isSet = index.data(SnippetRowsModel::keycapIsSetRole).toBool(),
            .large = false};
}

QPixmap symbol(const QString& name, const QStyleOptionViewItem& option) {
    return SystemSymbols::image(
        name, QSize(SnippetRowDelegate::markSide, SnippetRowDelegate::markSide), SystemColors::orange(),
        option.widget ? option.widget->devicePixelRatioF() : qApp->devicePixelRatio());
}

const QString warningSymbol = QStringLiteral("exclamationmark.triangle.fill");

// QRect::right() is the last pixel inside the rectangle, hence the + 1: for an area from 0 to 99
// and a side of 14, the square covers 86 to 99.
QRect squareAtRight(const QRect& area, int side) {
    return QRect(area.right() - side + 1, area.center().y() - side / 2, side, side);
}

} // namespace

SnippetRowDelegate::SnippetRowDelegate(Layout layout, QObject* parent)
    : QStyledItemDelegate(parent), m_layout(layout) {}

void SnippetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const int column = index.column();
    if (m_layout == Layout::tableCells && column != SnippetRowsModel::nameColumn &&
        column != SnippetRowsModel::shortcutColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The text is emptied so that the style draws only the background, selection and hover;
    // otherwise the name would appear twice.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    // The view uses the same painter for further cells, so the font and pen set below must not
    // leak out.
    painter->save();
    const int inset = m_layout == Layout::sidebarRow ? 10 : 4;
    QRect area = option.rect.adjusted(inset, 0, -inset, 0);
    if (m_layout == Layout::sidebarRow || column == SnippetRowsModel::shortcutColumn) {
        const Qt::Alignment alignment = m_layout == Layout::sidebarRow ? Qt::AlignRight : Qt::AlignLeft;
        // This has to come before paintName, which elides the name to whatever width is left.
        area = paintShortcut(*painter, option, index, area, alignment);
    }
    if (m_layout == Layout::sidebarRow || column == SnippetRowsModel::nameColumn)
        paintName(*painter, option, index, area);
    painter->restore();
}

void SnippetRowDelegate::paintName(QPainter& painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index, QRect area) const {
    const bool hasDraft = index.data(SnippetRowsModel::hasDraftRole).toBool();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(option.font);
    // The mark's room is taken off before eliding. In a table cell 100 pixels wide the name gets
    // at most 76, so the mark starts at 82 at the latest and still fits.
    const int markRoom = hasDraft ? markSide + spacing : 0;
    const QString elided = metrics.elidedText(name, Qt::ElideRight, std::max(0, area.width() - markRoom));
    const bool selected = option.state & QStyle::State_Selected;
    painter.setFont(option.font);
    painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, elided);
    if (!hasDraft)
        return;
    // In the sidebar the mark stands after the spacer, next to the shortcut; in the table next to the name.
    const int markLeft = m_layout == Layout::sidebarRow ? area.right() - markSide + 1
                                                        : area.left() + metrics.horizontalAdvance(elided) + 6;
    painter.drawPixmap(QRect(markLeft, area.center().y() - markSide / 2, markSide, markSide),
                       symbol(QStringLiteral("pencil"), option));
}

QRect SnippetRowDelegate::paintShortcut(QPainter& painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index, QRect area, Qt::Alignment alignment) const {
    const KeycapPainter::Keycap keycap = keycapOf(index);
    const bool warned = index.data(SnippetRowsModel::warningRole).isValid();
    if (alignment & Qt::AlignRight) {
        const QRect capRect =
            KeycapCell::paint(painter, option, area, keycap, Qt::AlignRight | Qt::AlignVCenter);
        // For a sidebar area ending at 289 and a keycap starting at 250, the area now ends at 240,
        // the warning covers 227 to 240 and the name's area ends at 216.
        area.setRight(capRect.left() - spacing);
        if (warned) {
            painter.drawPixmap(squareAtRight(area, markSide), symbol(warningSymbol, option));
            area.setRight(area.right() - markSide - spacing);
        }
        return area;
    }
    // In the table the warning comes first and pushes the keycap 20 pixels to the right. Without a
    // warning the keycap starts at the cell's edge.
    int left = area.left();
    if (warned) {
        painter.drawPixmap(QRect(left, area.center().y() - markSide / 2, markSide, markSide),
                           symbol(warningSymbol, option));
        left += markSide + 6;
    }
    // In a very narrow column the remaining width would turn negative, so it stops at 0.
    KeycapCell::paint(painter, option,
                      QRect(left, area.top(), std::max(0, area.right() - left + 1), area.height()), keycap,
                      Qt::AlignLeft | Qt::AlignVCenter);
    return area;
}

// The insets of 4 and 10 repeat those in paint. The sidebar keycap's width comes from its size
// hint here, as nothing has been painted that could be asked.
QRect SnippetRowDelegate::warningRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.data(SnippetRowsModel::warningRole).isValid())
        return {};
    if (m_layout == Layout::tableCells) {
        if (index.column() != SnippetRowsModel::shortcutColumn)
            return {};
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        return QRect(area.left(), area.center().y() - markSide / 2, markSide, markSide);
    }
    QRect area = option.rect.adjusted(10, 0, -10, 0);
    area.setRight(area.right() - KeycapCell::sizeHint(keycapOf(index)).width() - spacing);
    return squareAtRight(area, markSide);
}

QSize SnippetRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (m_layout == Layout::sidebarRow || index.column() == SnippetRowsModel::shortcutColumn) {
        const QSize cap = KeycapCell::sizeHint(keycapOf(index));
        // The keycap gets 4 pixels of extra height, and the row minimum applies afterwards: a cap
        // of 24 gives 28 and so 30, a cap of 28 gives 32.
        size.setHeight(std::max(size.height(), cap.height() + 4));
    }
    size.setHeight(std::max(size.height(), rowMinimumHeight));
    return size;
}

bool SnippetRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The warning's text is the tooltip of its icon.
    if (event->type() == QEvent::ToolTip && warningRect(option, index).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), index.data(SnippetRowsModel::warningRole).toString(), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
