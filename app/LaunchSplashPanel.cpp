/*
 * Sets up the bare window that carries the launch card and, once a corner radius is given, keeps
 * its rounded mask in step with its size.
 */
#include "app/LaunchSplashPanel.h"

#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

// Bypassing the window manager leaves the position and size to setGeometry alone.
LaunchSplashPanel::LaunchSplashPanel(const QRect& frame)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(frame);
}

void LaunchSplashPanel::setContentView(QWidget* view) {
    // The layout makes the panel the view's parent. A widget takes only one layout, so this is to
    // be called once.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

void LaunchSplashPanel::cutCorners(qreal radius) {
    m_cornerRadius = radius;
    applyCornerMask();
}

void LaunchSplashPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A mask does not scale with its window, so each new size needs a new one.
    applyCornerMask();
}

void LaunchSplashPanel::applyCornerMask() {
    // A radius of 0, the initial value, means no mask.
    if (m_cornerRadius <= 0)
        return;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}
