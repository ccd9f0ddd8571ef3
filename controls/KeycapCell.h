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
    // Draws the cap inside `cell` at its own size, placed by `alignment`; answers where it went. A cap
    // wider than the cell is clipped to it.
    static QRect paint(QPainter& painter, const QStyleOptionViewItem& option, const QRect& cell,
                       const KeycapPainter::Keycap& keycap,
                       Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter);
};
