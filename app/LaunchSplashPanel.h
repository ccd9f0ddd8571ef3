#pragma once

#include <QWidget>

// The launch card's window: borderless, above other windows, never focused and transparent to the mouse,
// so it can neither take the keyboard nor a click from the window the user is working in.
class LaunchSplashPanel : public QWidget {
    Q_OBJECT
public:
    explicit LaunchSplashPanel(const QRect& frame);

    // Fills the panel with `view`, which follows its size.
    void setContentView(QWidget* view);
    // Cuts the window to a rounded rectangle: without a compositing manager, transparent corners would
    // show black.
    void cutCorners(qreal radius);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyCornerMask();

    qreal m_cornerRadius = 0;
};
