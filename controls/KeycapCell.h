#pragma once

#include "controls/KeycapPainter.h"

#include <QRect>
#include <QSize>
#include <Qt>

class QPainter;
class QStyleOptionViewItem;

// Keycaps inside the cells of lists and tables, drawn by their delegates: no widget per row.
class KeycapCell {
public:
    // Selected rows take the selected-content colours.
    static KeycapPainter::Foreground foreground(const QStyleOptionViewItem& option);
    // The cap's size in whole pixels, for a delegate's sizeHint.
    static QSize sizeHint(const KeycapPainter::Keycap& keycap);
    // The cap as drawn in a cell `width` wide: a shortcut too long for it ends in "…".
    static KeycapPainter::Keycap fitted(const KeycapPainter::Keycap& keycap, int width);
    // Draws the cap inside `cell` at its own size, placed by `alignment`, its text elided when the cell is
    // too narrow; answers where it went.
    static QRect paint(QPainter& painter, const QStyleOptionViewItem& option, const QRect& cell,
                       const KeycapPainter::Keycap& keycap,
                       Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter);
};
