#pragma once

#include "app/LaunchSplashContent.h"
#include "app/ShortcutRowLayout.h"

#include <QAbstractButton>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

// The brand card: the program's icon, name, tagline and version on a dark part, example snippets with their
// shortcuts on a light part, and the maker line. It is drawn on a 640 × 360 canvas scaled to fit the view and
// centred in it, always in its light colours. A footer view and a close button can be laid over it.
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
    QWidget* footer() const { return m_footer; }
    // Replaces the maker line drawn by the card; the card places it at its lower right.
    void setFooter(QWidget* footer);
    QAbstractButton* closeButton() const { return m_closeButton; }
    // The button's click runs `closeAction`.
    void setCloseButton(QAbstractButton* button);
    std::function<void()> closeAction;
    void closeAbout();

    QList<ExampleRowFrame> exampleRowFrames() const;
    // The top of the maker line; the rows are centred between the rows' top padding and it.
    qreal makerLineTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOptionalParts();

    LaunchSplashContent m_content;
    ShortcutRowLayout m_layout;
    QPointer<QWidget> m_footer;
    QPointer<QAbstractButton> m_closeButton;
};
