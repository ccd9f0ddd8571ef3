#pragma once

#include "platform/ui/ApplicationIcon.h"
#include "platform/ui/DesktopStyle.h"
#include "tests/support/DarkDesktopPalette.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <functional>
#include <vector>

// The looks a review picture is taken in. Normally Fusion, light and dark. A screenshot test that ctest runs
// again under the GTK platform theme (QT_QPA_PLATFORMTHEME=gtk3, with GTK_THEME=Adwaita:dark for the dark
// variant) takes that theme's own look alone, named "gtk-light" or "gtk-dark".
struct ScreenshotTheme {
    QString name;
    bool isDark;
    std::function<void()> apply;
};

// Draws as the program does once its main has set up the application: the application's icon where the brand
// views show it, and Fusion with its edges kept visible on dark windows.
inline void drawAsTheProgramDoes() {
    QApplication::setWindowIcon(ApplicationIcon::icon());
    if (qobject_cast<DesktopStyle*>(QApplication::style()) == nullptr)
        DesktopStyle::installOverFusion();
}

inline std::vector<ScreenshotTheme> screenshotThemes() {
    if (qEnvironmentVariable("QT_QPA_PLATFORMTHEME") == QStringLiteral("gtk3")) {
        const bool dark = qEnvironmentVariable("GTK_THEME").endsWith(QStringLiteral(":dark"));
        // The palette the platform theme handed over before the test changed anything.
        static const QPalette themed = QApplication::palette();
        drawAsTheProgramDoes();
        return {{dark ? QStringLiteral("gtk-dark") : QStringLiteral("gtk-light"), dark, [] {
                     drawAsTheProgramDoes();
                     QApplication::setPalette(themed);
                 }}};
    }
    drawAsTheProgramDoes();
    return {{QStringLiteral("light"), false,
             [] {
                 drawAsTheProgramDoes();
                 QApplication::setPalette(QApplication::style()->standardPalette());
             }},
            {QStringLiteral("dark"), true, [] {
                 drawAsTheProgramDoes();
                 QApplication::setPalette(darkDesktopPalette());
             }}};
}
