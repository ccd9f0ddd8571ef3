#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>
#include <cstdlib>

// How much of a widget's picture is in the hue of its palette's highlight: a chosen segment of a picker is
// mostly highlight, one not chosen hardly at all, in every look.
class HighlightShare {
public:
    static double of(QWidget& widget) {
        const QImage image = widget.grab().toImage();
        const QColor highlight = widget.palette().color(QPalette::Highlight).toHsv();
        qint64 matching = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y).toHsv();
                const int hueApart = std::abs(pixel.hsvHue() - highlight.hsvHue());
                if (pixel.hsvHue() >= 0 && pixel.hsvSaturation() > 80 &&
                    std::min(hueApart, 360 - hueApart) < 20)
                    ++matching;
            }
        }
        const qint64 all = qint64(image.width()) * image.height();
        return all > 0 ? double(matching) / double(all) : 0.0;
    }
};
