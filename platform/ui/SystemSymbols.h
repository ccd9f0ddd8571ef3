#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QString>

// The interface's symbols by their symbol names ("exclamationmark.triangle.fill"), drawn by the program
// itself so they look the same under every platform theme and icon theme: many themes offer only full-colour
// icons or symbolic ones this Qt cannot read, which a tint turns into solid blobs.
class SystemSymbols {
public:
    // `symbol` in one colour, `size` in device-independent pixels; a null pixmap for a symbol not in the
    // table.
    static QPixmap image(const QString& symbol, const QSize& size, const QColor& tint,
                         qreal devicePixelRatio = 1.0);
};
