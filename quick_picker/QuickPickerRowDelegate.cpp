/*
 * Paints a row in two layers: the style draws the item's background, then the delegate draws the
 * symbol, shortcut and name itself from the model's roles. Width is given out from the edges
 * inward: the symbol moves the left edge, the shortcut claims the right, and the name gets what
 * remains.
 */
#include "quick_picker/QuickPickerRowDelegate.h"

#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "quick_picker/QuickPickerRowModel.h"

#include <QApplication>
#include <QPainter>

namespace {

constexpr int inset = 6;
constexpr int spacing = 8;

} // namespace

void QuickPickerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // `initStyleOption` fills in the text from the index, so it can be cleared only afterwards.
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    // The view uses the same painter for other rows; the restore at the end undoes the pen and
    // font set here.
    painter->save();
    QRect area = option.rect.adjusted(inset, 0, -inset, 0);
    const QFontMetrics metrics(option.font);
    if (index.data(QuickPickerRowModel::hasProblemRole).toBool()) {
        const int side = metrics.height();
        const QPixmap symbol = SystemSymbols::image(warningSymbol, QSize(side, side), SystemColors::orange(),
                                                    painter->device()->devicePixelRatioF());
        if (!symbol.isNull())
            painter->drawPixmap(area.left(), area.center().y() - side / 2, symbol);
        // The space is taken even when the symbol came back null. With a font height of 16, the
        // name starts 24 pixels further right (16 + 8).
        area.setLeft(area.left() + side + spacing);
    }

    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    const QString shortcut = index.data(QuickPickerRowModel::shortcutTextRole).toString();
    const int shortcutWidth = metrics.horizontalAdvance(shortcut);
    painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, shortcut);
    // In a row 440 wide without a symbol, the area is 428; a shortcut 50 wide leaves the name 428
    // - 58 = 370. A narrow row can make this width negative, hence the floor of 0 when the name is
    // cut.
    const QRect nameArea = area.adjusted(0, 0, -(shortcutWidth + spacing), 0);
    const QString name = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                            std::max(0, nameArea.width()));
    painter->drawText(nameArea, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}

// The width is the base class's, but the height is fixed whatever the font or content.
QSize QuickPickerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight};
}
