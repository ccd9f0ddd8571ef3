#pragma once

#include "app/LaunchSplashContent.h"
#include "app/ShortcutRowLayout.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

// The brand card: the program's icon, name, tagline and version on a dark part, example snippets with their
// shortcuts on a light part, and the maker line. It is drawn on a 640 × 360 canvas scaled to fit the view and
// centred in it, always in its light colours.
class LaunchBrandView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal canvasWidth = 640;
    static constexpr qreal canvasHeight = 360;
    static constexpr qreal cornerRadius = 22;

    // Where one example row goes, in canvas units.
    struct ExampleRowFrame {
        QRectF row;
        QRectF chip;
        // The name's box, as wide as the room left of the chip and as high as a name line.
        QRectF name;
        // The top-left corner of the shortcut text.
        QPointF shortcutOrigin;
    };

    LaunchBrandView(LaunchSplashContent content, const QRect& frame, QWidget* parent = nullptr);

    const LaunchSplashContent& content() const { return m_content; }

    QList<ExampleRowFrame> exampleRowFrames() const;
    // The top of the maker line; the rows are centred between the rows' top padding and it.
    qreal makerLineTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LaunchSplashContent m_content;
    ShortcutRowLayout m_layout;
};
