/*
 * Builds a fixed dark palette in two passes. Calls without a group set a role for the active,
 * inactive and disabled states at once, so the disabled text colours must come last or they would
 * be overwritten.
 */
#pragma once

#include <QColor>
#include <QPalette>

// What a dark desktop theme hands the program, disabled colours included, for pictures in dark mode.
inline QPalette darkDesktopPalette() {
    QPalette palette;
    const QColor window(30, 30, 32);
    const QColor base(44, 44, 46);
    const QColor text(235, 235, 240);
    // The same colour as normal text at an alpha of 90 out of 255, about 35 percent, so it fades
    // into whatever ground it is drawn on.
    const QColor disabledText(235, 235, 240, 90);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    // Alternate rows take the window colour, which is darker than the base here.
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(58, 58, 60));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Light, QColor(72, 72, 74));
    palette.setColor(QPalette::Midlight, QColor(60, 60, 62));
    palette.setColor(QPalette::Mid, QColor(48, 48, 50));
    palette.setColor(QPalette::Dark, QColor(20, 20, 22));
    palette.setColor(QPalette::PlaceholderText, QColor(235, 235, 240, 140));
    palette.setColor(QPalette::Link, QColor(64, 156, 255));
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    return palette;
}
