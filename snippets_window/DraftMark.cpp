/*
 * Renders the symbol once, for the pixel ratio at construction, and fixes the label to the same
 * square so that layouts cannot stretch it.
 */
#include "snippets_window/DraftMark.h"

#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"

DraftMark::DraftMark(QWidget* parent, int side) : QLabel(parent) {
    setPixmap(SystemSymbols::image(QStringLiteral("pencil"), QSize(side, side), SystemColors::orange(),
                                   devicePixelRatioF()));
    setFixedSize(side, side);
    setAccessibleName(accessibilityLabel);
    setToolTip(accessibilityLabel);
}
