#pragma once

#include <QColor>

// The interface's named colours, each with a light and a dark form chosen by the application's palette.
class SystemColors {
public:
    static QColor orange();
    static QColor green();
    static QColor red();
    // The highlight colour of controls and selections.
    static QColor accent();
    // Text of lesser weight, such as counts under a list.
    static QColor secondaryLabel();
    // Quieter still: resting borders and placeholders.
    static QColor tertiaryLabel();
    static QColor separator();
    // Behind text that can be edited or read at length.
    static QColor textBackground();
    static QColor controlBackground();
    static QColor windowBackground();

private:
    static bool isDark();
};
