#pragma once

#include "controls/KeycapPainter.h"

#include <QWidget>

// A shortcut, or one key of it, shown as a key cap; "No shortcut" when there is none. On a selected row
// (`setProminent(true)`) it takes the selected-content colours.
class KeycapBadge : public QWidget {
    Q_OBJECT
public:
    explicit KeycapBadge(const QString& combo = {}, bool isSet = false, bool large = false,
                         QWidget* parent = nullptr);

    const KeycapPainter::Keycap& keycap() const { return m_keycap; }
    QString combo() const { return m_keycap.combo; }
    void setCombo(const QString& combo);
    bool isSet() const { return m_keycap.isSet; }
    void setIsSet(bool isSet);
    bool isLarge() const { return m_keycap.large; }
    void setLarge(bool large);
    bool isProminent() const { return m_prominent; }
    void setProminent(bool prominent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed();

    KeycapPainter::Keycap m_keycap;
    bool m_prominent = false;
};
