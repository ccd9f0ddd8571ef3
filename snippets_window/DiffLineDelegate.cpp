/*
 * Measures and paints the rows of a comparison. sizeHint() and paint() both go through layOut(),
 * so the height reserved for a row fits the wrapped text drawn in it. Lines are fetched from the
 * model directly by row number, not through data(), so the view's rows must be the rows of that
 * same model.
 */
#include "snippets_window/DiffLineDelegate.h"

#include "platform/ui/SystemColors.h"
#include "snippets_window/DiffLineModel.h"
#include "snippets_window/WindowFonts.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace {

const qreal fontSize = 13;

// One base colour per kind: the gutter symbol uses it in full, the row's tint at 0.12 and changed
// words at 0.35.
QColor kindColour(VersionDiff::Kind kind) {
    switch (kind) {
    case VersionDiff::Kind::Added:
        return SystemColors::green();
    case VersionDiff::Kind::Removed:
        return SystemColors::red();
    case VersionDiff::Kind::Unchanged:
        break;
    }
    return SystemColors::secondaryLabel();
}

QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(opacity);
    return colour;
}

QString gutterSymbol(VersionDiff::Kind kind) {
    switch (kind) {
    case VersionDiff::Kind::Added:
        return QStringLiteral("+");
    case VersionDiff::Kind::Removed:
        return QStringLiteral("\u2212");
    case VersionDiff::Kind::Unchanged:
        break;
    }
    return QStringLiteral(" ");
}

} // namespace

DiffLineDelegate::DiffLineDelegate(const DiffLineModel& lines, QWidget* view)
    : QStyledItemDelegate(view), m_lines(lines), m_view(view) {}

int DiffLineDelegate::textWidth() const {
    const auto* itemView = qobject_cast<QAbstractItemView*>(m_view);
    const int width = itemView ? itemView->viewport()->width() : m_view->width();
    // What remains beside the gutter: a viewport of 400 leaves 400 - 28 - 12 - 12 = 348. The
    // minimum of 20 keeps the width positive in a very narrow view.
    return std::max(20, width - 2 * horizontalPadding - gutterWidth - gutterSpacing);
}

qreal DiffLineDelegate::layOut(QTextLayout& layout, int row) const {
    const VersionDiff::Line& line = m_lines.line(row);
    // An empty line keeps its height through a space.
    layout.setText(line.text.isEmpty() ? QStringLiteral(" ") : line.text);
    layout.setFont(WindowFonts::monospaced(fontSize));
    QTextOption option;
    // Breaks between words where possible, and inside a word that is too long for a line by
    // itself.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    if (line.segments && line.kind != VersionDiff::Kind::Unchanged) {
        QList<QTextLayout::FormatRange> ranges;
        // Position in the line's text. Unchanged segments advance it too: after "foo " (4), a
        // changed "bar" gets start 4 and length 3. This relies on the segments together making up
        // the whole text.
        int start = 0;
        for (const VersionDiff::Segment& segment : *line.segments) {
            if (segment.changed) {
                QTextLayout::FormatRange range;
                range.start = start;
                range.length = int(segment.text.size());
                range.format.setBackground(withOpacity(kindColour(line.kind), 0.35));
                ranges.append(range);
            }
            start += int(segment.text.size());
        }
        layout.setFormats(ranges);
    }
    const int width = textWidth();
    qreal height = 0;
    layout.beginLayout();
    // Each line needs its width before the next is created, because the width decides where the
    // next one starts. Its height is known only after that as well. An invalid line means the text
    // is used up.
    for (QTextLine textLine = layout.createLine(); textLine.isValid(); textLine = layout.createLine()) {
        textLine.setLineWidth(width);
        textLine.setPosition(QPointF(0, height));
        height += textLine.height();
    }
    layout.endLayout();
    return height;
}

QSize DiffLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    QTextLayout layout;
    const qreal height = layOut(layout, index.row());
    // Rounded up so that the last line is not cut: a height of 31.2 gives 32 + 6 = 38.
    return {textWidth() + 2 * horizontalPadding + gutterWidth + gutterSpacing,
            int(std::ceil(height)) + 2 * verticalPadding};
}

void DiffLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const VersionDiff::Line& line = m_lines.line(index.row());
    // The view paints its rows with a shared painter, so font and pen must be put back at the end.
    painter->save();
    if (line.kind != VersionDiff::Kind::Unchanged)
        painter->fillRect(option.rect, withOpacity(kindColour(line.kind), 0.12));
    // Painted over the tint and translucent, so a selected line still shows whether it was added
    // or removed.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, withOpacity(SystemColors::accent(), 0.18));

    const QColor colour = kindColour(line.kind);
    QFont gutterFont = WindowFonts::monospaced(fontSize, QFont::Bold);
    painter->setFont(gutterFont);
    painter->setPen(colour);
    const QFontMetricsF metrics(gutterFont);
    // Only one text line high, so the symbol stays beside the first line of a wrapped row.
    const QRectF gutter(option.rect.left() + horizontalPadding, option.rect.top() + verticalPadding,
                        gutterWidth, metrics.height());
    painter->drawText(gutter, Qt::AlignHCenter | Qt::AlignTop, gutterSymbol(line.kind));

    QTextLayout layout;
    layOut(layout, index.row());
    // Replaces the gutter colour, which would otherwise colour the text too.
    painter->setPen(option.palette.color(QPalette::Text));
    layout.draw(painter, QPointF(option.rect.left() + horizontalPadding + gutterWidth + gutterSpacing,
                                 option.rect.top() + verticalPadding));
    painter->restore();
}
