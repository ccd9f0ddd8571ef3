#include "info_windows/SortableHeaderView.h"

#include "platform/ui/DesktopStyle.h"

#include <QKeyEvent>
#include <QPainter>

SortableHeaderView::SortableHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::TabFocus);
    setSectionsClickable(true);
}

void SortableHeaderView::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QHeaderView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        moveCurrent(isRightToLeft() ? 1 : -1);
        return;
    case Qt::Key_Right:
        moveCurrent(isRightToLeft() ? -1 : 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0 && m_current < count())
            emit sectionClicked(m_current);
        return;
    default:
        QHeaderView::keyPressEvent(event);
    }
}

void SortableHeaderView::moveCurrent(int step) {
    int visual = visualIndex(m_current) + step;
    while (visual >= 0 && visual < count() && isSectionHidden(logicalIndex(visual)))
        visual += step;
    if (visual < 0 || visual >= count())
        return;
    m_current = logicalIndex(visual);
    viewport()->update();
}

void SortableHeaderView::focusInEvent(QFocusEvent* event) {
    QHeaderView::focusInEvent(event);
    viewport()->update();
}

void SortableHeaderView::focusOutEvent(QFocusEvent* event) {
    QHeaderView::focusOutEvent(event);
    viewport()->update();
}

void SortableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (!(hasFocus() || viewport()->hasFocus()) || logicalIndex != m_current)
        return;
    painter->save();
    DesktopStyle::drawFocusRing(*painter, rect, palette(), palette().color(QPalette::Button));
    painter->restore();
}
