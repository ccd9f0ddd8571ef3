/*
 * Lists the icons in a window that are hard to see against the application palette's window
 * colour. Each icon is reduced to one ink colour, blended over that ground and measured for
 * contrast; those below the minimum become readable lines, so an empty list means none was found.
 */
#include "tests/support/IconInkCheck.h"

#include "tests/support/ColourContrast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QPalette>

namespace {

// The colour of the icon's most opaque pixel, with that pixel's opacity; invalid for an empty icon.
QColor inkOf(const QIcon& icon) {
    // Format_ARGB32 stores colours without alpha multiplied in, so a translucent pixel keeps its
    // real colour.
    const QImage image = icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Among equally opaque pixels the first one scanned stays.
            if (pixel.alpha() > 0 && (!ink.isValid() || pixel.alpha() > ink.alpha()))
                ink = pixel;
        }
    }
    return ink;
}

} // namespace

QStringList IconInkCheck::faintIcons(const QWidget& window) {
    const QPalette palette = QApplication::palette();
    const QColor ground = palette.color(QPalette::Window);
    const QColor onColour = palette.color(QPalette::HighlightedText);
    QStringList faint;
    const auto check = [&](const QIcon& icon, const QString& owner) {
        if (icon.isNull())
            return;
        const QColor ink = inkOf(icon);
        // Ink in the highlighted text colour is meant for a coloured ground, so comparing it with
        // the window would report it wrongly.
        if (!ink.isValid() || ink.rgb() == onColour.rgb())
            return;
        // Blending first makes translucent ink count as faint as it looks.
        const double contrast = ColourContrast::ratio(ColourContrast::over(ink, ground), ground);
        if (contrast < minimumContrast)
            faint << QStringLiteral("%1: icon ink %2 on the window's %3 (contrast %4)")
                         .arg(owner, ink.name(QColor::HexArgb), ground.name())
                         .arg(contrast, 0, 'f', 2);
    };
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // Disabled buttons are left out, as their icons are faint on purpose.
        if (button->isVisible() && button->isEnabled())
            check(button->icon(), QStringLiteral("%1 \"%2\"")
                                      .arg(QString::fromLatin1(button->metaObject()->className()),
                                           button->text() + button->accessibleName()));
    }
    for (const QComboBox* combo : window.findChildren<QComboBox*>()) {
        if (!combo->isVisible())
            continue;
        // Checks the whole list, not just the current item.
        for (int item = 0; item < combo->count(); ++item)
            check(combo->itemIcon(item), QStringLiteral("combo box item \"%1\"").arg(combo->itemText(item)));
    }
    return faint;
}
