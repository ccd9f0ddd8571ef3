/*
 * Adds a keyboard cursor to a horizontal header. m_current holds it as a logical index, while
 * movement runs over visual positions, so it follows reordered columns and passes over hidden
 * ones. Activating it emits the same signal as a mouse click, and the focus handlers repaint so
 * that the ring comes and goes with focus.
 */
#include "info_windows/SortableHeaderView.h"

#include "platform/ui/DesktopStyle.h"

#include <QKeyEvent>
#include <QPainter>

SortableHeaderView::SortableHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::TabFocus);
    setSectionsClickable(true);
}

void SortableHeaderView::keyPressEvent(QKeyEvent* event) {
    // Keypad arrows and Enter arrive with KeypadModifier, so it counts as no modifier.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QHeaderView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        // In a right-to-left layout the column to the left has the higher visual index.
        moveCurrent(isRightToLeft() ? 1 : -1);
        return;
    case Qt::Key_Right:
        moveCurrent(isRightToLeft() ? -1 : 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The number of sections can change after m_current was set, so it is checked on use.
        if (m_current >= 0 && m_current < count())
            emit sectionClicked(m_current);
        return;
    default:
        QHeaderView::keyPressEvent(event);
    }
}

void SortableHeaderView::moveCurrent(int step) {
    // With the middle of three columns hidden, a step of 1 from position 0 passes 1 and stops at
    // 2. If no visible column lies that way, the current one stays.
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

void SortableHeaderView::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    // Focus may rest on the header or on its viewport; either one shows the ring.
    if (!(hasFocus() || viewport()->hasFocus()) || m_current < 0 || m_current >= count() ||
        isSectionHidden(m_current))
        return;
    // Drawn over the painted sections, as the style paints each section's face over what came before.
    QPainter painter(viewport());
    // Inside the lines the style draws between and under the sections.
    const QRect section =
        QRect(sectionViewportPosition(m_current), 0, sectionSize(m_current), viewport()->height())
            .adjusted(1, 1, -1, -1);
    const QColor face = palette().color(QPalette::Button);
    DesktopStyle::drawFocusRing(
        painter, section, palette(),
        {face, DesktopStyle::paintedFace(face), DesktopStyle::shadedHeaderFace(face)});
}
