/*
 * Measures and paints key caps and keeps no state between calls. text() and font() feed both
 * size() and paint(), so the space measured and the text drawn agree. paint() takes its cap from
 * size(), fills it, outlines it and writes on it, with colours chosen from SystemColors by the
 * Foreground value and by whether the shortcut is set.
 */
#include "controls/KeycapPainter.h"

#include "platform/SystemColors.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// The modifier names a display string starts with, as Snippet::shortcutDisplayString writes them.
const QStringList modifierPrefixes{QStringLiteral("Ctrl+"), QStringLiteral("Alt+"), QStringLiteral("Shift+"),
                                   QStringLiteral("Super+")};

} // namespace

// Strips one known modifier per pass from the front; what is left becomes the last token.
// "Ctrl+Alt+G" loses "Ctrl+", then "Alt+", and ends with "G". An empty string gives an empty list.
QStringList KeycapPainter::tokens(const QString& displayString) {
    QStringList tokens;
    QStringView rest(displayString);
    bool found = true;
    while (found) {
        found = false;
        for (const QString& prefix : modifierPrefixes) {
            // The key itself may be named like a modifier ("Ctrl+Alt+Shift+" never ends without a key).
            if (rest.startsWith(prefix) && rest.size() > prefix.size()) {
                tokens.append(prefix.chopped(1));
                rest = rest.mid(prefix.size());
                found = true;
                // The search starts again at the first prefix, so modifiers are split in whatever
                // order they come.
                break;
            }
        }
    }
    if (!rest.isEmpty())
        tokens.append(rest.toString());
    return tokens;
}

QString KeycapPainter::text(const Keycap& keycap) {
    return keycap.isSet && !keycap.combo.isEmpty() ? keycap.combo : noShortcutText;
}

QFont KeycapPainter::font(bool large) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(large ? 13 : 11);
    font.setWeight(QFont::Medium);
    return font;
}

qreal KeycapPainter::cornerRadius(bool large) {
    return large ? 7 : 5;
}

QSizeF KeycapPainter::size(const Keycap& keycap) {
    const QFontMetricsF metrics(font(keycap.large));
    // The padding counts on both sides: text 20 wide makes a cap 32 wide.
    QSizeF size(metrics.horizontalAdvance(text(keycap)) + 2 * horizontalPadding,
                metrics.height() + 2 * verticalPadding);
    // Each side grows on its own: 40 × 22 becomes 40 × 30, and a wide cap keeps its width.
    if (keycap.large)
        size = size.expandedTo(QSizeF(largeMinimumSide, largeMinimumSide));
    return size;
}

void KeycapPainter::paint(QPainter& painter, const QRectF& bounds, const Keycap& keycap,
                          Foreground foreground) {
    // Only the centre of `bounds` matters here: a larger cap is neither shrunk nor clipped to
    // them.
    const QSizeF capSize = size(keycap);
    QRectF cap(QPointF(), capSize);
    cap.moveCenter(bounds.center());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = cornerRadius(keycap.large);
    QPainterPath shape;
    shape.addRoundedRect(cap, radius, radius);
    painter.fillPath(shape, fillColor(foreground));
    // A one-point line drawn inside the edge.
    QPainterPath border;
    // The pen is centred on its path, so half its width goes inwards. The radius shrinks with the
    // rectangle, 5 to 4.5, to keep the corners parallel to the fill.
    border.addRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);

    painter.setFont(font(keycap.large));
    painter.setPen(textColor(keycap.isSet, foreground));
    painter.drawText(cap, Qt::AlignCenter | Qt::TextSingleLine, text(keycap));
    painter.restore();
}

QColor KeycapPainter::textColor(bool isSet, Foreground foreground) {
    if (foreground == Foreground::selectedContent)
        return SystemColors::alternateSelectedControlText();
    return isSet ? assignedTextColor() : unsetTextColor();
}

QColor KeycapPainter::fillColor(Foreground foreground) {
    if (foreground == Foreground::secondary)
        return unselectedFillColor();
    // The colour of the text on a selected row, thinned to 18% opacity, so the row shows through
    // the cap.
    QColor fill = SystemColors::alternateSelectedControlText();
    fill.setAlphaF(0.18f);
    return fill;
}

QColor KeycapPainter::borderColor() {
    return SystemColors::separator();
}

QColor KeycapPainter::assignedTextColor() {
    return SystemColors::label();
}

QColor KeycapPainter::unsetTextColor() {
    // Fainter than a set shortcut, yet still a text that reads on its cap in either scheme.
    return SystemColors::secondaryLabel();
}

QColor KeycapPainter::unselectedFillColor() {
    return SystemColors::isDark() ? SystemColors::quaternaryLabel()
                                  : SystemColors::unemphasizedSelectedContentBackground();
}
