#pragma once

#include "controls/KeycapPainter.h"

#include <QWidget>

// A shortcut, or one key of it, shown as a key cap; "No shortcut" when there is none.
class KeycapBadge : public QWidget {
    Q_OBJECT
public:
    explicit KeycapBadge(const QString& combo = {}, bool isSet = false, bool large = false,
                         QWidget* parent = nullptr);

    const KeycapPainter::Keycap& keycap() const { return m_keycap; }
    QString combo() const { return m_keycap.combo; }
    bool isSet() const { return m_keycap.isSet; }
    void setIsSet(bool isSet);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed();

    KeycapPainter::Keycap m_keycap;
};
