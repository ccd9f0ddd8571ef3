/*
 * Gives fixed colours, most of them picked between a light and a dark form by asking isDark at
 * each call. Nothing is remembered, so whoever keeps a returned colour must ask again after the
 * palette changes. The label colours and the separator are translucent: how they look, and how
 * well they read, depends on what they are painted over.
 */
#include "platform/ui/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>

bool SystemColors::isDark() {
    // Qt 6.4 cannot ask the desktop for its colour scheme; a dark window background tells the same.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor SystemColors::orange() {
    return isDark() ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QColor SystemColors::green() {
    return isDark() ? QColor(48, 209, 88) : QColor(52, 199, 89);
}

QColor SystemColors::red() {
    return isDark() ? QColor(255, 69, 58) : QColor(255, 59, 48);
}

QColor SystemColors::secondaryLabel() {
    // Alpha 128 of 255 is about half: over white, the light form comes out as a grey of about 127.
    return isDark() ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
}

QColor SystemColors::label() {
    return isDark() ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217);
}

QColor SystemColors::tertiaryLabel() {
    return isDark() ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 66);
}

QColor SystemColors::quaternaryLabel() {
    return isDark() ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
}

QColor SystemColors::separator() {
    return isDark() ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
}

QColor SystemColors::unemphasizedSelectedContentBackground() {
    return isDark() ? QColor(70, 70, 70) : QColor(220, 220, 220);
}

QColor SystemColors::alternateSelectedControlText() {
    return QColor(255, 255, 255);
}

QColor SystemColors::accent() {
    return isDark() ? QColor(10, 132, 255) : QColor(0, 122, 255);
}

QColor SystemColors::textBackground() {
    return isDark() ? QColor(30, 30, 30) : QColor(255, 255, 255);
}

QColor SystemColors::controlBackground() {
    return isDark() ? QColor(40, 40, 40) : QColor(255, 255, 255);
}

QColor SystemColors::windowBackground() {
    return isDark() ? QColor(50, 50, 50) : QColor(236, 236, 236);
}
