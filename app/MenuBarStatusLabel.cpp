#include "app/MenuBarStatusLabel.h"

#include "platform/ui/SystemColors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace {

constexpr int dotCanvas = 16;
constexpr qreal dotDiameter = 10;

QColor systemGreen() {
    // The light and dark forms of the interface's green, chosen like the other system colours.
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
}

} // namespace

QColor MenuBarStatusLabel::dotColor() const {
    return status.needsPermission ? SystemColors::orange() : systemGreen();
}

QIcon MenuBarStatusLabel::icon() const {
    QPixmap pixmap(dotCanvas, dotCanvas);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    const qreal inset = (dotCanvas - dotDiameter) / 2;
    painter.drawEllipse(QRectF(inset, inset, dotDiameter, dotDiameter));
    painter.end();
    QIcon icon;
    // The same dot for disabled items: greying it would hide its colour.
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}
