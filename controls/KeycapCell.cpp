#include "controls/KeycapCell.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <cmath>

KeycapPainter::Foreground KeycapCell::foreground(const QStyleOptionViewItem& option) {
    return option.state.testFlag(QStyle::State_Selected) ? KeycapPainter::Foreground::selectedContent
                                                         : KeycapPainter::Foreground::secondary;
}

QSize KeycapCell::sizeHint(const KeycapPainter::Keycap& keycap) {
    const QSizeF size = KeycapPainter::size(keycap);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QRect KeycapCell::paint(QPainter& painter, const QStyleOptionViewItem& option, const QRect& cell,
                        const KeycapPainter::Keycap& keycap, Qt::Alignment alignment) {
    const QRect cap = QStyle::alignedRect(option.direction, alignment, sizeHint(keycap), cell);
    painter.save();
    painter.setClipRect(cell, Qt::IntersectClip);
    KeycapPainter::paint(painter, cap, keycap, foreground(option));
    painter.restore();
    return cap;
}
