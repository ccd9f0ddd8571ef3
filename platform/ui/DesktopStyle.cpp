#include "platform/ui/DesktopStyle.h"

#include "platform/ui/ReadableColour.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace {

// An edge that reads on a dark window: the text colour, softened, and fainter still when disabled.
QColor darkEdge(const QStyleOption& option) {
    QColor edge = option.palette.color(QPalette::WindowText);
    edge.setAlpha(option.state & QStyle::State_Enabled ? 150 : 70);
    return edge;
}

const char* const segmentProperty = "keyquillSegment";

// The contrast of two colours as the accessibility guidelines measure it.
qreal contrast(const QColor& one, const QColor& other) {
    const auto luminance = [](const QColor& colour) {
        const auto channel = [](qreal value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
               0.0722 * channel(colour.blueF());
    };
    const qreal a = luminance(one);
    const qreal b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

constexpr qreal focusContrast = 3.0;
constexpr qreal focusRingWidth = 2.0;

// The icon as a chosen segment shows it: its shape in the highlighted-text colour.
QIcon highlightedIcon(const QIcon& icon, const QSize& size, const QPalette& palette, const QWidget* widget) {
    QPixmap pixmap = icon.pixmap(size, widget != nullptr ? widget->devicePixelRatioF() : 1.0);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), pixmap.size()), palette.color(QPalette::HighlightedText));
    painter.end();
    return QIcon(pixmap);
}

// The option's palette and state as a chosen segment is drawn: highlight instead of button, highlighted text
// instead of button text, raised rather than checked. The highlight is deepened where the theme's is too
// light for its text to read.
template <typename Option> Option chosenSegment(const Option& option) {
    Option chosen(option);
    chosen.state &= ~QStyle::State_On;
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled;
    const QColor text = option.palette.color(group, QPalette::HighlightedText);
    const QColor highlight = option.palette.color(group, QPalette::Highlight);
    chosen.palette.setColor(QPalette::Button, group == QPalette::Active
                                                  ? ReadableColour::groundUnder(highlight, text)
                                                  : highlight);
    chosen.palette.setColor(QPalette::ButtonText, text);
    return chosen;
}

// A button or tool button label as a chosen segment shows it, its icon included.
template <typename Option> Option chosenLabel(const Option& option, const QWidget* widget) {
    Option chosen = chosenSegment(option);
    if (!chosen.icon.isNull())
        chosen.icon = highlightedIcon(option.icon, option.iconSize, chosen.palette, widget);
    return chosen;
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

void DesktopStyle::makeSegment(QAbstractButton& button) {
    button.setProperty(segmentProperty, true);
}

QColor DesktopStyle::paintedFace(const QColor& colour) {
    // Fusion lightens a button's colour the more the darker it is, then shades its face from a quarter
    // lighter still at the top to the colour at the bottom.
    const int lift = std::max(1, (180 - qGray(colour.rgb())) / 6);
    return colour.lighter(100 + lift).lighter(124);
}

QColor DesktopStyle::shadedHeaderFace(const QColor& colour) {
    // Fusion shades a header from a little lighter at the top to a little darker at the bottom, and darker
    // still in the row just above its bottom line.
    return colour.darker(104);
}

QColor DesktopStyle::focusRingColour(const QPalette& palette, const QList<QColor>& grounds) {
    // The accent where it reads; on a ground of the accent itself, or where the accent is too faint, the
    // text colour that reads best, and black or white where neither does (a mid-tone accent).
    const QList<QColor> all = grounds.isEmpty() ? QList<QColor>{palette.color(QPalette::Window)} : grounds;
    const auto weakest = [&all](const QColor& ring) {
        qreal least = contrast(ring, all.first());
        for (const QColor& ground : all)
            least = std::min(least, contrast(ring, ground));
        return least;
    };
    const QColor accent = palette.color(QPalette::Active, QPalette::Highlight);
    if (weakest(accent) >= focusContrast)
        return accent;
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor onAccent = palette.color(QPalette::Active, QPalette::HighlightedText);
    const QColor best = weakest(text) >= weakest(onAccent) ? text : onAccent;
    if (weakest(best) >= focusContrast)
        return best;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return weakest(black) >= weakest(white) ? black : white;
}

void DesktopStyle::drawFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette,
                                 const QList<QColor>& grounds, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focusRingColour(palette, grounds), focusRingWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = focusRingWidth / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

bool DesktopStyle::isChosenSegment(const QStyleOption* option, const QWidget* widget) {
    return option != nullptr && widget != nullptr && (option->state & State_On) &&
           widget->property(segmentProperty).toBool();
}

QSize DesktopStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                     const QWidget* widget) const {
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        type == CT_PushButton && button != nullptr && !button->text.isEmpty() &&
        !(button->features & QStyleOptionButton::Flat))
        size.rwidth() += 2 * textButtonPadding;
    if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        type == CT_ToolButton && tool != nullptr && !tool->text.isEmpty() &&
        tool->toolButtonStyle != Qt::ToolButtonIconOnly)
        size.rwidth() += 2 * textButtonPadding;
    return size;
}

QIcon DesktopStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                 const QWidget* widget) const {
    if (standardIcon == SP_LineEditClearButton)
        return SystemSymbols::icon(QStringLiteral("xmark"), &SystemColors::secondaryLabel);
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

int DesktopStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric == PM_MenuButtonIndicator)
        return qMax(base, menuButtonIndicatorWidth);
    return base;
}

void DesktopStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    if (element == PE_FrameFocusRect && option != nullptr) {
        // Fusion's is a faint tint of the accent, drawn only after a Tab; this one reads on every window.
        // A button's ring may lie on its face or, round a check box's text, on the window; a chosen
        // segment's lies inside its face, in the accent, where no one colour would also read on the window.
        const QColor window = option->palette.color(QPalette::Window);
        QList<QColor> grounds{window};
        if (isChosenSegment(option, widget)) {
            const QColor face = option->palette.color(QPalette::Highlight);
            grounds = {face, paintedFace(face)};
        } else if (qobject_cast<const QAbstractButton*>(widget) != nullptr) {
            const QColor face = option->palette.color(QPalette::Button);
            grounds = {face, paintedFace(face), window};
        }
        // An item view says what its cell is filled with: the accent on a selected row.
        if (const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
            focus != nullptr && focus->backgroundColor.isValid() && focus->backgroundColor.alpha() == 255)
            grounds = {focus->backgroundColor};
        drawFocusRing(*painter, option->rect, option->palette, grounds, 2);
        return;
    }
    if (element == PE_PanelButtonCommand && isChosenSegment(option, widget)) {
        // One flat fill: Fusion's gradient would lighten the top of the segment, under its text.
        const QColor fill = chosenSegment(*option).palette.color(QPalette::Button);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(fill.darker(125), 1));
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->restore();
        return;
    }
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
    if (const auto* push = qstyleoption_cast<const QStyleOptionButton*>(option);
        element == CE_PushButton && push != nullptr && (push->state & State_HasFocus) &&
        !(push->features & QStyleOptionButton::Flat)) {
        // Fusion outlines a focused button in a shade of the accent only after a Tab, too faint on a dark
        // window.
        QProxyStyle::drawControl(element, option, painter, widget);
        const QColor face = option->palette.color(QPalette::Button);
        drawFocusRing(*painter, option->rect, option->palette,
                      {face, paintedFace(face), option->palette.color(QPalette::Window)});
        return;
    }
    if (isChosenSegment(option, widget)) {
        if (const auto* push = qstyleoption_cast<const QStyleOptionButton*>(option);
            push != nullptr && element == CE_PushButtonLabel) {
            const QStyleOptionButton chosen = chosenLabel(*push, widget);
            QProxyStyle::drawControl(element, &chosen, painter, widget);
            return;
        }
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
            tool != nullptr && element == CE_ToolButtonLabel) {
            const QStyleOptionToolButton chosen = chosenLabel(*tool, widget);
            QProxyStyle::drawControl(element, &chosen, painter, widget);
            return;
        }
    }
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
