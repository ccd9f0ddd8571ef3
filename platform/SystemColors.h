#pragma once

#include <QColor>

// The interface's named colours, each with a light and a dark form chosen by the application's palette.
class SystemColors {
public:
    static QColor orange();
    static QColor green();
    // Text of lesser weight, such as counts under a list.
    static QColor secondaryLabel();

private:
    static bool isDark();
};
