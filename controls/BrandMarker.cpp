/*
 * Makes each marker a child of the region it tags, so Qt deletes the marker along with that
 * widget.
 */
#include "controls/BrandMarker.h"

#include <QWidget>

BrandMarker::BrandMarker(const QString& id, QWidget* region) : QObject(region) {
    setObjectName(id);
}

BrandMarker* BrandMarker::attach(QWidget* region, const QString& id) {
    return new BrandMarker(id, region);
}

QRect BrandMarker::geometry() const {
    return static_cast<QWidget*>(parent())->rect();
}
