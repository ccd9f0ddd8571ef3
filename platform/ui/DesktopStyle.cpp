#include "platform/ui/DesktopStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// An edge that reads on a dark window: the text colour, softened, and fainter still when disabled.
QColor darkEdge(const QStyleOption& option) {
    QColor edge = option.palette.color(QPalette::WindowText);
    edge.setAlpha(option.state & QStyle::State_Enabled ? 150 : 70);
    return edge;
}

} // namespace

DesktopStyle::DesktopStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void DesktopStyle::installOverFusion() {
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0)
        QApplication::setStyle(new DesktopStyle);
}

bool DesktopStyle::isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

void DesktopStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (option == nullptr || !isDark(option->palette))
        return;
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(darkEdge(*option), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(box, 2, 2);
        painter->restore();
        return;
    case PE_IndicatorRadioButton:
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(darkEdge(*option), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(box);
        painter->restore();
        return;
    default:
        return;
    }
}

void DesktopStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    const bool line = element == CE_ShapedFrame && frame != nullptr &&
                      (frame->frameShape == QFrame::HLine || frame->frameShape == QFrame::VLine);
    if (!line || !isDark(option->palette)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // One light line in the middle of the frame, where Fusion draws a dark and a light one.
    QColor colour = option->palette.color(QPalette::WindowText);
    colour.setAlpha(60);
    const QRect area = option->rect;
    painter->save();
    painter->setPen(QPen(colour, 1));
    if (frame->frameShape == QFrame::HLine)
        painter->drawLine(area.left(), area.center().y(), area.right(), area.center().y());
    else
        painter->drawLine(area.center().x(), area.top(), area.center().x(), area.bottom());
    painter->restore();
}
