#pragma once

#include <QList>
#include <QProxyStyle>

class QAbstractButton;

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
    // Makes the button one segment of a row of exclusive choices: while checked it is drawn in the highlight
    // colour with highlighted text, which reads as chosen on light and dark windows alike (Fusion draws a
    // checked button sunken, a shade darker, which on a dark window reads as the one not chosen).
    static void makeSegment(QAbstractButton& button);
    // The focus ring of every control: a line of two pixels just inside `rect`, in a colour that reads at
    // least 3:1 on each of `grounds`, what the ring is drawn on (the window where none is given).
    static void drawFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette,
                              const QList<QColor>& grounds, qreal radius = 3);
    static QColor focusRingColour(const QPalette& palette, const QList<QColor>& grounds);
    // The lightest colour Fusion paints on a button or header face of `colour` (its face is a gradient).
    static QColor paintedFace(const QColor& colour);
    // The darkest colour Fusion paints on a header face of `colour`, just above its bottom line.
    static QColor shadedHeaderFace(const QColor& colour);

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    // Buttons get room around their text, and a menu button's arrow part room for its arrow.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    // A text field's clear button shows the program's own cross, which follows light and dark; Fusion's is
    // a dark grey that vanishes on a dark field.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // What a button with text gets beyond Fusion's width, on each side.
    static constexpr int textButtonPadding = 5;
    static constexpr int menuButtonIndicatorWidth = 18;

private:
    static bool isChosenSegment(const QStyleOption* option, const QWidget* widget);
};
