/*
 * Both fonts start from the application's font but fix pixel size and weight, so its own do not
 * count.
 */
#include "app/ShortcutRowLayout.h"

#include <QGuiApplication>

QFont ShortcutRowLayout::nameFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

QFont ShortcutRowLayout::keyFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(11);
    font.setWeight(QFont::Normal);
    return font;
}
