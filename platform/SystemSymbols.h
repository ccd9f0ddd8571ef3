#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

// The interface's symbols by their symbol names ("exclamationmark.triangle.fill"): the icon theme's
// symbolic icon when the theme has one, else a drawing of our own.
class SystemSymbols {
public:
    // `symbol` in one colour, `size` in device-independent pixels; a null pixmap for a symbol not in the
    // table.
    static QPixmap image(const QString& symbol, const QSize& size, const QColor& tint,
                         qreal devicePixelRatio = 1.0);
};
