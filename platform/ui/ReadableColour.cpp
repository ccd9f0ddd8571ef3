/*
 * Measures the contrast of two colours and searches for a colour that reaches a wanted ratio. Both
 * searches walk in small fixed steps and test each candidate with ratio: textOn moves the text,
 * groundUnder moves the ground. Luminance ignores alpha, so textOn first flattens translucent
 * colours with over, while groundUnder takes its colours as if they were opaque.
 */
#include "platform/ui/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace {

double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

} // namespace

double ReadableColour::ratio(const QColor& one, const QColor& other) {
    const double a = luminance(one);
    const double b = luminance(other);
    // The lighter colour goes on top, so the order of the arguments does not matter; white and
    // black give 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableColour::over(const QColor& top, const QColor& ground) {
    const double alpha = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * alpha + ground.redF() * (1 - alpha)),
                            float(top.greenF() * alpha + ground.greenF() * (1 - alpha)),
                            float(top.blueF() * alpha + ground.blueF() * (1 - alpha)));
}

QColor ReadableColour::textOn(const QColor& text, const QColor& strongest, const QList<QColor>& grounds,
                              double minimum) {
    const QColor first = grounds.isEmpty() ? QColor(Qt::white) : grounds.front();
    // Without grounds every candidate passes, and the result is the text flattened over white.
    const QColor start = over(text, first);
    const QColor end = over(strongest, first);
    const auto reads = [&](const QColor& colour) {
        return std::all_of(grounds.begin(), grounds.end(),
                           [&](const QColor& ground) { return ratio(colour, ground) >= minimum; });
    };
    // A twentieth of the way at a time: the faintest colour that reads.
    for (int step = 0; step <= 20; ++step) {
        const QColor candidate = mixed(start, end, step / 20.0);
        if (reads(candidate))
            return candidate;
    }
    return end;
}

QColor ReadableColour::groundUnder(const QColor& ground, const QColor& text, double minimum) {
    const bool lightText = luminance(text) > luminance(ground);
    QColor candidate = ground.toHsl();
    for (int step = 0; step < 100 && ratio(candidate, text) < minimum; ++step) {
        // Three of 255 levels at a time: 85 steps cross the whole range, so the limit of 100
        // always lets the ground reach black or white, which is returned even if the ratio is
        // still missed.
        const int lightness = candidate.lightness() + (lightText ? -3 : 3);
        candidate.setHsl(candidate.hslHue(), candidate.hslSaturation(), std::clamp(lightness, 0, 255));
    }
    return candidate.toRgb();
}
