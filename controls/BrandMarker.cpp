#include "controls/BrandMarker.h"

#include <QEvent>

BrandMarker::BrandMarker(const QString& id, QWidget* parent) : QWidget(parent) {
    setObjectName(id);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

BrandMarker* BrandMarker::attach(QWidget* region, const QString& id) {
    auto* marker = new BrandMarker(id, region);
    marker->setGeometry(region->rect());
    marker->lower();
    region->installEventFilter(marker);
    marker->show();
    return marker;
}

bool BrandMarker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}
