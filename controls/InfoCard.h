#pragma once

#include "platform/ui/SystemColorBinding.h"

#include <QFrame>

// A card outlined by a separator line with rounded corners, filled with a colour or not at all. It paints its
// own frame in the desktop's current colours: no style sheet reaches the texts inside it, which keep
// following the desktop between light and dark.
class InfoCard : public QFrame {
    Q_OBJECT
public:
    InfoCard(int radius, SystemColorBinding::Colour fill, int outline, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius;
    SystemColorBinding::Colour m_fill;
    int m_outline;
};
