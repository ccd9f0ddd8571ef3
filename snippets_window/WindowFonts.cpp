/*
 * Derives fonts from the platform's general and fixed-width fonts, so the family follows the
 * desktop while size and weight come from the caller. Pixel sizes pass through one conversion to
 * points.
 */
#include "snippets_window/WindowFonts.h"

#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPalette>

namespace {

// Sizes are given in device-independent pixels; Qt's points are 1/72 inch at 96 pixels an inch.
qreal pointsFromPixels(qreal pixels) {
    // For example, 16 pixels become 12 points.
    return pixels * 72.0 / 96.0;
}

} // namespace

QFont WindowFonts::system(qreal size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointsFromPixels(size));
    font.setWeight(weight);
    return font;
}

QFont WindowFonts::monospaced(qreal size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointsFromPixels(size));
    font.setWeight(weight);
    return font;
}

QFont WindowFonts::caption(qreal size, qreal tracking) {
    QFont font = system(size, QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

void WindowFonts::makeSecondary(QLabel& label) {
    // QLabel guesses the format by default, so text containing markup such as "<b>" would be
    // rendered instead of shown literally.
    label.setTextFormat(Qt::PlainText);
    SystemColorBinding::bind(label, {QPalette::WindowText}, SystemColors::secondaryLabel);
}
