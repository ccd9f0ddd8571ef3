#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

// The interface's symbols by their symbol names ("exclamationmark.triangle.fill"), drawn by the program
// itself so they look the same under every platform theme and icon theme: many themes offer only full-colour
// icons or symbolic ones this Qt cannot read, which a tint turns into solid blobs.
class SystemSymbols {
public:
    // `symbol` in one colour, `size` in device-independent pixels; a null pixmap for a symbol not in the
    // table.
    static QPixmap image(const QString& symbol, const QSize& size, const QColor& tint,
                         qreal devicePixelRatio = 1.0);
    // `symbol` as an icon drawn whenever it is painted, in the colours of the application's palette then: its
    // `role` (the disabled form when disabled), the highlighted text when selected.
    static QIcon icon(const QString& symbol, QPalette::ColorRole role = QPalette::ButtonText);
    // The same in a colour asked for at paint time, such as a named colour of SystemColors, faded when
    // disabled.
    static QIcon icon(const QString& symbol, std::function<QColor()> colour);
};
