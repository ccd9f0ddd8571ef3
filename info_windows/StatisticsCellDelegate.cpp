/*
 * Paints two special cells by hand and leaves the others to the base class. For a special cell the
 * style first draws the item without its text, which keeps the selection and hover look, and the
 * badge or the name with its tag then goes on top. Which cells are special comes from the model's
 * roles together with the column.
 */
#include "info_windows/StatisticsCellDelegate.h"

#include "info_windows/StatisticsReport.h"
#include "info_windows/StatisticsTableModel.h"
#include "platform/ui/SystemColors.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {
QFont captionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}
} // namespace

void StatisticsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    // The column number indexes allColumns directly, so the model behind the view must present its
    // columns in that order.
    const auto column = StatisticsReport::allColumns[static_cast<size_t>(index.column())];
    const bool neverUsedBadge = column == StatisticsReport::Column::lastUsed &&
                                index.data(StatisticsTableModel::neverUsedRole).toBool();
    const bool deletedTag =
        column == StatisticsReport::Column::snippet && index.data(StatisticsTableModel::deletedRole).toBool();
    if (!neverUsedBadge && !deletedTag) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem background = option;
    // Fills in the text and other item data from the model. The text is kept for the name below,
    // then cleared so that the style does not draw it a second time.
    initStyleOption(&background, index);
    const QString text = background.text;
    background.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, background.widget);

    // Font, pen, brush and antialiasing change below; without the matching restore they would
    // carry over into the next cell.
    painter->save();
    // The text margin of the style's own cells, so these cells line up with the others.
    const int margin =
        option.widget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
    const QRect area = option.rect.adjusted(margin, 0, -margin, 0);
    const QFont caption = captionFont(option.font);
    const QFontMetrics captionMetrics(caption);
    const QColor textColor = option.state & QStyle::State_Selected
                                 ? option.palette.color(QPalette::HighlightedText)
                                 : option.palette.color(QPalette::Text);
    if (neverUsedBadge) {
        const QString badge = QStringLiteral("Never used");
        // Four pixels of padding on each side: a caption 14 pixels high gives a capsule 22 high.
        // The radius of half the height, here 11, makes its ends round.
        const QRectF capsule(area.left(), area.center().y() - (captionMetrics.height() + 8) / 2.0,
                             captionMetrics.horizontalAdvance(badge) + 8, captionMetrics.height() + 8);
        // A faint tint of the text colour, so the badge suits both selected and unselected rows.
        QColor fill = textColor;
        fill.setAlphaF(0.08f);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter->setFont(caption);
        painter->setPen(textColor);
        painter->drawText(capsule, Qt::AlignCenter, badge);
    } else {
        const QString tag = QStringLiteral("deleted");
        const int tagWidth = captionMetrics.horizontalAdvance(tag);
        const QFontMetrics metrics(option.font);
        // The name gives way to the tag: in an area of 200 with a tag of 40, it gets 152 after the
        // gap of 8. The lower bound of 0 covers columns narrower than the tag.
        const QString name =
            metrics.elidedText(text, Qt::ElideRight, std::max(0, area.width() - tagWidth - 8));
        painter->setFont(option.font);
        painter->setPen(textColor);
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, name);
        painter->setFont(caption);
        // On a selected row the tag takes the highlighted text colour, to stand out from the
        // selection.
        painter->setPen(option.state & QStyle::State_Selected ? textColor : SystemColors::secondaryLabel());
        // Measured from the elided name, so the tag follows what was really drawn.
        painter->drawText(area.adjusted(metrics.horizontalAdvance(name) + 8, 0, 0, 0),
                          Qt::AlignVCenter | Qt::AlignLeft, tag);
    }
    painter->restore();
}
