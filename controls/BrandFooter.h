#pragma once

#include "controls/BuildInfo.h"

#include <QVariantMap>
#include <QWidget>

class BrandEndorsement;
class QLabel;

// The 36-point bar at the foot of a window: the program's icon and name, the maker credit and, when asked,
// the copyright year, all at the right end, under a one-pixel separator line.
class BrandFooter : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 36;

    // `info` gives the copyright notice; the build's own unless a test passes another.
    explicit BrandFooter(bool showsCopyright, QWidget* parent = nullptr,
                         const QVariantMap& info = BuildInfo::mainBundleInfo());

    BrandEndorsement* endorsement() const { return m_endorsement; }
    // The copyright tail, or null when the footer shows none.
    QLabel* copyright() const { return m_copyright; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    BrandEndorsement* m_endorsement = nullptr;
    QLabel* m_copyright = nullptr;
};
