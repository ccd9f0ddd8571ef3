/*
 * Places two groups on one line or on two by its own arithmetic, without a QLayout. The size
 * hints, heightForWidth and place share isCompactAt and rightWidth, so the height reported for a
 * width fits what place does at that width. A new threshold, a resize and a layout request from a
 * group all end in place.
 */
#include "snippets_window/SnippetActionRow.h"

#include <QEvent>

namespace {

// The width matters just for a widget that wraps; the minimum hint is the floor in both cases.
int heightAt(const QWidget& widget, int width) {
    const int least = widget.minimumSizeHint().height();
    if (!widget.hasHeightForWidth())
        return std::max(least, widget.sizeHint().height());
    return std::max(least, widget.heightForWidth(width));
}

int leastWidth(const QWidget& widget) {
    return std::max(widget.minimumWidth(), widget.minimumSizeHint().width());
}

} // namespace

SnippetActionRow::SnippetActionRow(QWidget* left, QWidget* right, QWidget* parent)
    : QWidget(parent), m_left(left), m_right(right) {
    left->setParent(this);
    right->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SnippetActionRow::setCompactBelow(int width) {
    m_compactBelow = width;
    updateGeometry();
    place();
}

bool SnippetActionRow::isCompactAt(int width) const {
    return width < m_compactBelow;
}

int SnippetActionRow::rightWidth(int width) const {
    // With a left group of 180, a right group that prefers 350 and needs 200, and one line, a row
    // of 500 leaves 500 - 180 - 10 = 310 for the right group; a row of 600 leaves 410, which is
    // cut to 350. The upper bound is raised to the least width because std::clamp needs its bounds
    // in order.
    const int room = isCompactAt(width) ? width : width - m_left->sizeHint().width() - spacing;
    return std::clamp(room, leastWidth(*m_right),
                      std::max(leastWidth(*m_right), m_right->sizeHint().width()));
}

QSize SnippetActionRow::sizeHint() const {
    const int width = m_left->sizeHint().width() + spacing + m_right->sizeHint().width();
    return {width, heightForWidth(width)};
}

QSize SnippetActionRow::minimumSizeHint() const {
    // Down to the two rows, each group at its least width.
    const int width = std::max(leastWidth(*m_left), leastWidth(*m_right));
    return {width, heightForWidth(width)};
}

bool SnippetActionRow::hasHeightForWidth() const {
    return true;
}

int SnippetActionRow::heightForWidth(int width) const {
    const int left = m_left->sizeHint().height();
    const int right = heightAt(*m_right, rightWidth(width));
    return isCompactAt(width) ? left + rowSpacing + right : std::max(left, right);
}

bool SnippetActionRow::event(QEvent* event) {
    // A group's size changed (a longer status, the Copied label): the row's own answers change with it.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // The row's own size may stay the same, and then no resize event would move the groups.
        place();
    }
    return QWidget::event(event);
}

void SnippetActionRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void SnippetActionRow::place() {
    const int width = this->width();
    const QSize left(std::min(width, m_left->sizeHint().width()), m_left->sizeHint().height());
    const int rightWide = rightWidth(width);
    const QSize right(rightWide, heightAt(*m_right, rightWide));
    if (isCompactAt(width)) {
        m_left->setGeometry(QRect(QPoint(0, 0), left));
        m_right->setGeometry(QRect(QPoint(width - right.width(), left.height() + rowSpacing), right));
    } else {
        // A row taller than its groups centres them: a group 24 high in a row of 40 starts at 8.
        const int rowHeight = std::max(height(), std::max(left.height(), right.height()));
        m_left->setGeometry(QRect(QPoint(0, (rowHeight - left.height()) / 2), left));
        m_right->setGeometry(QRect(QPoint(width - right.width(), (rowHeight - right.height()) / 2), right));
    }
}
