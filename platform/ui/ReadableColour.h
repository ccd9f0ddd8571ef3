#pragma once

#include <QColor>
#include <QList>

// Colours that read: the contrast ratio of two colours as the accessibility guidelines measure it (1 for
// equal colours, 21 for black on white), and the nearest colour to a wanted one that reaches a given ratio,
// for texts whose theme colours are too faint for their size (notes, chosen segments).
class ReadableColour {
public:
    // What normal-sized text needs.
    static constexpr double textContrast = 4.5;

    static double ratio(const QColor& one, const QColor& other);
    // `top` laid over the opaque `ground`, as a painter draws it.
    static QColor over(const QColor& top, const QColor& ground);
    // `text` (translucent or not, over the first ground), moved towards `strongest` until it reaches
    // `minimum` on every ground; `strongest` itself when even that does not.
    static QColor textOn(const QColor& text, const QColor& strongest, const QList<QColor>& grounds,
                         double minimum = textContrast);
    // `ground` darkened (under light text) or lightened (under dark text) until `text` reaches `minimum` on
    // it, keeping its hue.
    static QColor groundUnder(const QColor& ground, const QColor& text, double minimum = textContrast);
};
