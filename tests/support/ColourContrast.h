#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cmath>

// How well one colour reads on another: the contrast ratio of two colours as the accessibility guidelines
// measure it (1 for equal colours, 21 for black on white), and a translucent colour laid over its ground.
class ColourContrast {
public:
    // `top` blended over the opaque `ground`, as a painter draws it.
    static QColor over(const QColor& top, const QColor& ground) {
        const qreal alpha = top.alphaF();
        return QColor::fromRgbF(top.redF() * alpha + ground.redF() * (1 - alpha),
                                top.greenF() * alpha + ground.greenF() * (1 - alpha),
                                top.blueF() * alpha + ground.blueF() * (1 - alpha));
    }

    // How a text drawn in `area` of the picture reads: its ground is the commonest colour there, its ink the
    // pixel that stands out from the ground most (the core of a glyph rather than its smoothed edge).
    static qreal ofTextIn(const QImage& image, const QRect& area) {
        QHash<QRgb, int> counts;
        const QRect inside = area & image.rect();
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                ++counts[image.pixel(x, y) | 0xff000000u];
        QRgb ground = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                ground = it.key();
            }
        }
        qreal best = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            best = std::max(best, ratio(QColor::fromRgb(it.key()), QColor::fromRgb(ground)));
        return best;
    }

    static qreal ratio(const QColor& one, const QColor& other) {
        const qreal a = luminance(one);
        const qreal b = luminance(other);
        return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    }

private:
    static qreal luminance(const QColor& colour) {
        const auto channel = [](qreal value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    }
};
