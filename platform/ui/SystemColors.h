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
    // Primary text, and text of still less weight than the secondary.
    static QColor label();
    static QColor tertiaryLabel();
    static QColor quaternaryLabel();
    // Hairlines between regions and around controls.
    static QColor separator();
    // The fill of a selection in a view that does not have the focus.
    static QColor unemphasizedSelectedContentBackground();
    // Text on a selected, emphasised row.
    static QColor alternateSelectedControlText();
    // Behind text that can be edited or read at length.
    static QColor textBackground();
    static QColor controlBackground();
    static QColor windowBackground();
    // True while the application's palette is a dark one.
    static bool isDark();
};
