#pragma once

#include <QProxyStyle>

// Fusion, as the desktop's platform theme colours it, with edges that stay visible in a dark palette: Fusion
// outlines check boxes, radio buttons and separator lines in a shade of the window colour, which all but
// vanishes on a dark window. The program uses it where the desktop's style is Fusion.
class DesktopStyle : public QProxyStyle {
    Q_OBJECT
public:
    DesktopStyle();

    // Sets the application's style to this one when the style in use is Fusion.
    static void installOverFusion();
    static bool isDark(const QPalette& palette);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
