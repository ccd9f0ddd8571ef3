#pragma once

#include <QObject>
#include <QRect>

class QWidget;

// Tags a region of a window with an identifier (its objectName) for user-interface automation. It is no
// widget, so it covers its region without being drawn, takes no clicks and never shows in what assistive
// technologies read.
class BrandMarker : public QObject {
    Q_OBJECT
public:
    BrandMarker(const QString& id, QWidget* region);

    // Tags `region` with a marker as its child.
    static BrandMarker* attach(QWidget* region, const QString& id);

    QString id() const { return objectName(); }
    // The region it tags, in the region's own coordinates: the whole of it.
    QRect geometry() const;
};
