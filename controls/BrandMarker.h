#pragma once

#include <QWidget>

// An invisible widget that tags a region of a window with an identifier (its objectName) for user-interface
// automation. It lies behind the region's other children, covers the region and takes no clicks.
class BrandMarker : public QWidget {
    Q_OBJECT
public:
    BrandMarker(const QString& id, QWidget* parent = nullptr);

    // Tags `region`: a marker as its child, behind its other children, kept at its full size.
    static BrandMarker* attach(QWidget* region, const QString& id);

    QString id() const { return objectName(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
