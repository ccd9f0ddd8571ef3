/*
 * Paints a rounded card in two optional steps, first the fill and then the outline on top of it.
 */
#include "controls/InfoCard.h"

#include "platform/ui/SystemColors.h"

#include <QPainter>
#include <QPainterPath>

InfoCard::InfoCard(int radius, SystemColorBinding::Colour fill, int outline, QWidget* parent)
    : QFrame(parent), m_radius(radius), m_fill(std::move(fill)), m_outline(outline) {}

void InfoCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width is kept inside: an outline of 1 insets the
    // shape by 0.5.
    const qreal inset = m_outline / 2.0;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_radius, m_radius);
    if (m_fill)
        painter.fillPath(shape, m_fill());
    if (m_outline > 0)
        painter.strokePath(shape, QPen(SystemColors::separator(), m_outline));
}
