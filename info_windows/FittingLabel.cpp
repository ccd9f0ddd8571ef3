#include "info_windows/FittingLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

FittingLabel::FittingLabel(qreal minimumScale, QWidget* parent)
    : QLabel(parent), m_minimumScale(minimumScale) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_pointSize = font().pointSizeF();
}

void FittingLabel::setText(const QString& text) {
    QLabel::setText(text);
    fit();
}

// The height is the full-size line's, whatever the width shrinks the font to: a height that followed the
// width would be stale whenever the layout sized the row before the label's width settled.
int FittingLabel::fullHeight() const {
    QFont full = font();
    full.setPointSizeF(m_pointSize);
    const QFontMetrics metrics(full);
    const int textHeight =
        metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text()).height();
    const QMargins margins = contentsMargins();
    return qMax(textHeight, metrics.height()) + margins.top() + margins.bottom() + 2 * margin();
}

QSize FittingLabel::sizeHint() const {
    return {QLabel::sizeHint().width(), fullHeight()};
}

QSize FittingLabel::minimumSizeHint() const {
    return {1, fullHeight()};
}

void FittingLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void FittingLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A font set from outside becomes the full size.
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_pointSize = font().pointSizeF();
        fit();
    }
}

void FittingLabel::paintEvent(QPaintEvent* event) {
    const QRect area = contentsRect();
    if (fontMetrics().horizontalAdvance(text()) <= area.width()) {
        QLabel::paintEvent(event);
        return;
    }
    // Too long even at the smallest scale: cut visibly, inside the label's own room.
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

void FittingLabel::fit() {
    QFont full = font();
    full.setPointSizeF(m_pointSize);
    const int room = contentsRect().width();
    const qreal needed = QFontMetricsF(full).horizontalAdvance(text());
    qreal scale = needed > 0 ? std::clamp(room / needed, m_minimumScale, 1.0) : 1.0;
    QFont fitted = full;
    fitted.setPointSizeF(m_pointSize * scale);
    // A smaller font is not exactly a narrower line in proportion (glyphs snap to whole pixels): step down
    // until the line really fits.
    while (scale > m_minimumScale && QFontMetrics(fitted).horizontalAdvance(text()) > room) {
        scale = std::max(m_minimumScale, scale - 0.02);
        fitted.setPointSizeF(m_pointSize * scale);
    }
    if (fitted == font())
        return;
    m_fitting = true;
    setFont(fitted);
    m_fitting = false;
}
