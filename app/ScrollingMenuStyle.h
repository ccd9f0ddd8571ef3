#pragma once

#include <QProxyStyle>

// The application's style, except that a menu taller than the screen scrolls in one column instead of
// spreading into columns across it.
class ScrollingMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
