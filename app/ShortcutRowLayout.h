#pragma once

#include <QFont>
#include <QtGlobal>

// The metrics of the example rows on the launch card, in card units (the card is 640 × 360).
struct ShortcutRowLayout {
    // Width of the dark left part of the card.
    qreal leftWidth = 380;
    // Upper bound of the area in which the rows are centred.
    qreal topPadding = 26;
    // Space above and below a row's content.
    qreal verticalPadding = 7;
    // Between a row's edges and its name or key chip, and between name and chip.
    qreal horizontalPadding = 10;
    qreal rowRadius = 8;
    // Between rows.
    qreal gap = 7;
    qreal chipVerticalPadding = 2;
    qreal chipHorizontalPadding = 6;
    qreal chipRadius = 5;

    static QFont nameFont();
    static QFont keyFont();
};
