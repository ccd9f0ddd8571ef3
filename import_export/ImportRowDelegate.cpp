/*
 * Paints import rows one cell at a time. paint drops the selection and focus state, paintCell
 * draws the cell by its column, and a cell of the current row then adds its slice of the focus
 * ring. The name column is left to the style, while the other two get a bare background with a
 * keycap or a status pill on it. rowHeight and paintStatus add up the same pill, note and spacing
 * sizes, so a change to one needs the same change in the other.
 */
#include "import_export/ImportRowDelegate.h"

#include "controls/IsolatedLine.h"
#include "controls/KeycapCell.h"
#include "import_export/ImportRowModel.h"
#include "platform/ui/DesktopStyle.h"
#include "platform/ui/SystemColors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// The caption and note sizes against the body text.
constexpr qreal captionScale = 10.0 / 13.0;
constexpr qreal noteScale = 11.0 / 13.0;
constexpr int pillHorizontalPadding = 7;
constexpr int pillVerticalPadding = 4;
constexpr qreal pillRadius = 5;
constexpr int noteSpacing = 3;

int pillHeight(const QFont& font) {
    return QFontMetrics(ImportRowDelegate::captionFont(font)).height() + 2 * pillVerticalPadding;
}

} // namespace

QFont ImportRowDelegate::captionFont(const QFont& font) {
    QFont caption = font;
    // The font must be sized in points, since pointSizeF is -1 for one sized in pixels. Body text
    // of 13 points gives a caption of 10.
    caption.setPointSizeF(font.pointSizeF() * captionScale);
    return caption;
}

QFont ImportRowDelegate::noteFont(const QFont& font) {
    QFont note = font;
    note.setPointSizeF(font.pointSizeF() * noteScale);
    return note;
}

int ImportRowDelegate::rowHeight(const QFont& font, bool anyChangedRow, bool anyWindowsNote) {
    // Only the height of this sample keycap is used, so its text need not match a row.
    const int keycap = KeycapCell::sizeHint({QStringLiteral("Ctrl+Alt+G"), true, false}).height();
    // The flags speak for the whole list, so a row without notes gets the same height. With
    // captions 14 high and notes 15, both flags give 22 + 18 + 17 = 57, and the padding makes it
    // 81 unless the keycap is taller.
    int status = pillHeight(font);
    if (anyChangedRow)
        status += noteSpacing + QFontMetrics(noteFont(font)).height();
    if (anyWindowsNote)
        status += noteSpacing + QFontMetrics(captionFont(font)).height();
    return std::max(keycap, status) + 2 * padding;
}

void ImportRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& viewOption,
                              const QModelIndex& index) const {
    // The view selects the rows chosen to import, for screen readers; the check boxes show that, and the
    // current row has a ring of its own.
    QStyleOptionViewItem option = viewOption;
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    paintCell(painter, option, index);
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    // Only the row is compared, not the column, so every cell of the current row goes on to draw
    // its part of the ring.
    if (view == nullptr || !view->hasFocus() || view->currentIndex().row() != index.row())
        return;
    painter->save();
    // The ring is laid out over the full viewport width, but each cell shows just the piece inside
    // its own rectangle. The pieces of neighbouring cells join into one ring; without the clip
    // each cell would paint over the others.
    painter->setClipRect(option.rect);
    const QRect row(0, option.rect.top(), view->viewport()->width(), option.rect.height());
    // The window's palette: the view's own leaves out the accent, which marks nothing here.
    const QPalette palette = QApplication::palette();
    DesktopStyle::drawFocusRing(*painter, row, palette, {palette.color(QPalette::Base)});
    painter->restore();
}

void ImportRowDelegate::paintCell(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    if (index.column() == ImportRowModel::snippetColumn) {
        // The content is inset but the divider gets the full rectangle, so the line runs unbroken
        // from column to column.
        QStyledItemDelegate::paint(painter, inset(option), index);
        paintDivider(painter, option);
        return;
    }
    // The panel primitive draws the background alone, with any brush the model supplies; the
    // keycap or the pill goes on top of it.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    // Keeps the font, pen, brush and antialiasing set for this cell from reaching the divider and
    // the next cell.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setFont(option.font);
    // The left edge gets no padding, so the content starts where the column does. A cell of 100 by
    // 81 leaves an area of 88 by 57.
    const QRect area = option.rect.adjusted(0, padding, -padding, -padding);
    if (index.column() == ImportRowModel::shortcutColumn)
        paintKeycap(painter, option, area, index);
    else
        paintStatus(painter, area, index);
    painter->restore();
    paintDivider(painter, option);
}

void ImportRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Has to follow the base call, which fills the text from the model and would overwrite this
    // one.
    if (index.column() == ImportRowModel::snippetColumn)
        option->text = IsolatedLine::of(index.data(Qt::DisplayRole).toString());
}

bool ImportRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The check box is hit where it is drawn.
    return QStyledItemDelegate::editorEvent(event, model, inset(option), index);
}

// Painting and mouse handling share this inset. If only one of them used it, clicks would miss the
// check box by the padding.
QStyleOptionViewItem ImportRowDelegate::inset(const QStyleOptionViewItem& option) {
    QStyleOptionViewItem inner = option;
    inner.rect.adjust(padding, 0, -padding, 0);
    return inner;
}

void ImportRowDelegate::paintDivider(QPainter* painter, const QStyleOptionViewItem& option) {
    painter->save();
    painter->setPen(SystemColors::separator());
    // The bottom of a QRect is its last pixel row, so the line lies inside this cell and the next
    // row does not paint over it.
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

void ImportRowDelegate::paintKeycap(QPainter* painter, const QStyleOptionViewItem& option, const QRect& area,
                                    const QModelIndex& index) const {
    const KeycapPainter::Keycap keycap{index.data(Qt::DisplayRole).toString(),
                                       index.data(ImportRowModel::hasShortcutRole).toBool(), false};
    KeycapCell::paint(*painter, option, area, keycap);
}

void ImportRowDelegate::paintStatus(QPainter* painter, const QRect& area, const QModelIndex& index) const {
    // The painter must already carry the row's font, which paintCell sets, because every size
    // below is derived from it.
    const QFont base = painter->font();
    const QColor color = index.data(ImportRowModel::statusColorRole).value<QColor>();
    const QString changedNote = index.data(ImportRowModel::changedNoteRole).toString();
    const QString windowsNote = index.data(ImportRowModel::windowsNoteRole).toString();
    const QFont caption = captionFont(base);
    const QFont note = noteFont(base);

    int height = pillHeight(base);
    if (!changedNote.isEmpty())
        height += noteSpacing + QFontMetrics(note).height();
    if (!windowsNote.isEmpty())
        height += noteSpacing + QFontMetrics(caption).height();
    // The pill and its notes are centred as one block, so a row with fewer notes than the tallest
    // still sits in the middle. A block 40 high around a centre of 60 starts at 40.
    int top = area.center().y() - height / 2;

    const QFontMetrics captionMetrics(caption);
    // Room for both side paddings is taken off first, so an elided pill still fits the area: a
    // width of 120 leaves 106 for the text.
    const QString status = captionMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                     area.width() - 2 * pillHorizontalPadding);
    const QRect pill(area.left(), top, captionMetrics.horizontalAdvance(status) + 2 * pillHorizontalPadding,
                     pillHeight(base));
    // The fill is the status colour at 12 percent opacity, which lets the text use the same colour
    // in full on top.
    QColor fill = color;
    fill.setAlphaF(0.12f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(pill, pillRadius, pillRadius);
    painter->setPen(color);
    painter->setFont(caption);
    painter->drawText(pill, Qt::AlignCenter, status);
    // QRect::bottom is the last row inside the pill, so one more is the first free row: a pill
    // from 40 with height 22 ends at 61 and this gives 62.
    top = pill.bottom() + 1;

    painter->setPen(SystemColors::secondaryLabel());
    // Captures top by reference and moves it on, so the second note lands under the first, or
    // takes its place when there is no first.
    const auto drawNote = [&](const QString& text, const QFont& font) {
        const QFontMetrics metrics(font);
        top += noteSpacing;
        painter->setFont(font);
        painter->drawText(QRect(area.left(), top, area.width(), metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(text, Qt::ElideRight, area.width()));
        top += metrics.height();
    };
    // The fonts must match those used for the height above, or the block would no longer be
    // centred.
    if (!changedNote.isEmpty())
        drawNote(changedNote, note);
    if (!windowsNote.isEmpty())
        drawNote(windowsNote, caption);
}
