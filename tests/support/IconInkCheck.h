#pragma once

#include <QStringList>

class QWidget;

// Finds the icons of a window that do not read on its background in the palette now in force: the symbol of
// every visible, enabled button and of every item of a visible combo box, by the colour of its most opaque
// pixel laid over the window colour. An icon drawn once for the other scheme (dark on a dark window, light
// on a light one) shows up here after a switch between light and dark. Icons in the highlighted-text colour
// are drawn on coloured ground on purpose and pass.
class IconInkCheck {
public:
    // The least contrast an icon's ink must have with the window colour.
    static constexpr double minimumContrast = 2.5;

    static QStringList faintIcons(const QWidget& window);
};
