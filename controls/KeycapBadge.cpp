#include "controls/KeycapBadge.h"

#include <QPainter>
#include <cmath>

KeycapBadge::KeycapBadge(const QString& combo, bool isSet, bool large, QWidget* parent)
    : QWidget(parent), m_keycap{combo, isSet, large} {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void KeycapBadge::setIsSet(bool isSet) {
    m_keycap.isSet = isSet;
    changed();
}

QSize KeycapBadge::sizeHint() const {
    const QSizeF size = KeycapPainter::size(m_keycap);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QSize KeycapBadge::minimumSizeHint() const {
    return sizeHint();
}

void KeycapBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The colours are looked up at every paint, so a switch between light and dark shows at once.
    KeycapPainter::paint(painter, rect(), m_keycap, KeycapPainter::Foreground::secondary);
}

void KeycapBadge::changed() {
    updateGeometry();
    update();
}
