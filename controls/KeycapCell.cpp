/*
 * Measures, shortens and draws a keycap for item delegates. paint() first fits the cap to the
 * cell's width, then measures the fitted cap to place it, so the returned rectangle matches what
 * was drawn.
 */
#include "controls/KeycapCell.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <cmath>

KeycapPainter::Foreground KeycapCell::foreground(const QStyleOptionViewItem& option) {
    return option.state.testFlag(QStyle::State_Selected) ? KeycapPainter::Foreground::selectedContent
                                                         : KeycapPainter::Foreground::secondary;
}

QSize KeycapCell::sizeHint(const KeycapPainter::Keycap& keycap) {
    const QSizeF size = KeycapPainter::size(keycap);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

KeycapPainter::Keycap KeycapCell::fitted(const KeycapPainter::Keycap& keycap, int width) {
    // Caps without a shortcut are returned as they are, even when too wide; paint() then relies on
    // its clip.
    if (!keycap.isSet || keycap.combo.isEmpty() || sizeHint(keycap).width() <= width)
        return keycap;
    const QFontMetricsF metrics(KeycapPainter::font(keycap.large));
    // What is left for text after the padding on both sides and one spare pixel. It goes negative
    // in a very narrow cell, hence the floor of 0 below.
    const qreal textWidth = width - 2 * KeycapPainter::horizontalPadding - 1;
    return {metrics.elidedText(keycap.combo, Qt::ElideRight, std::max<qreal>(textWidth, 0)), true,
            keycap.large};
}

QRect KeycapCell::paint(QPainter& painter, const QStyleOptionViewItem& option, const QRect& cell,
                        const KeycapPainter::Keycap& keycap, Qt::Alignment alignment) {
    const KeycapPainter::Keycap shown = fitted(keycap, cell.width());
    // alignedRect mirrors a leading alignment in right-to-left layouts.
    const QRect cap = QStyle::alignedRect(option.direction, alignment, sizeHint(shown), cell);
    painter.save();
    // Intersecting keeps any clip the view has already set; restore() then brings that clip back
    // for the next drawing.
    painter.setClipRect(cell, Qt::IntersectClip);
    KeycapPainter::paint(painter, cap, shown, foreground(option));
    painter.restore();
    return cap;
}
