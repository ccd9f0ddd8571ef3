#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "tests/support/DarkDesktopPalette.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// The colour of the icon's most opaque pixel, as it is painted now.
QColor inkOf(const QIcon& icon, QIcon::Mode mode = QIcon::Normal) {
    const QImage image = icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor pixel = image.pixelColor(x, y); !ink.isValid() || pixel.alpha() > ink.alpha())
                ink = pixel;
    return ink;
}

// Equal colours, but for the rounding of a translucent pixel's channels.
bool sameColour(const QColor& one, const QColor& other) {
    return std::abs(one.red() - other.red()) <= 3 && std::abs(one.green() - other.green()) <= 3 &&
           std::abs(one.blue() - other.blue()) <= 3;
}

// An icon made once is drawn in the colours of the palette in force when it is painted: a switch between
// light and dark while its window is open reaches it.
TEST(SystemSymbolsTest, AnIconIsDrawnInThePaletteOfTheMomentItIsPainted) {
    const QPalette light = QApplication::style()->standardPalette();
    const QPalette dark = darkDesktopPalette();
    QApplication::setPalette(light);
    const QIcon byRole = SystemSymbols::icon(QStringLiteral("plus"));
    const QIcon byName = SystemSymbols::icon(QStringLiteral("plus"), &SystemColors::orange);
    ASSERT_FALSE(byRole.isNull());
    const std::vector<std::pair<const char*, QPalette>> schemes{
        {"light", light}, {"dark", dark}, {"light again", light}};
    for (const auto& [name, palette] : schemes) {
        QApplication::setPalette(palette);
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameColour(inkOf(byRole), palette.color(QPalette::ButtonText)));
        EXPECT_TRUE(sameColour(inkOf(byRole, QIcon::Selected), palette.color(QPalette::HighlightedText)));
        EXPECT_TRUE(sameColour(inkOf(byRole, QIcon::Disabled),
                               palette.color(QPalette::Disabled, QPalette::ButtonText)));
        EXPECT_TRUE(sameColour(inkOf(byName), SystemColors::orange()));
        EXPECT_LT(inkOf(byName, QIcon::Disabled).alpha(), inkOf(byName).alpha());
    }
    EXPECT_TRUE(SystemSymbols::icon(QStringLiteral("no.such.symbol")).pixmap(16, 16).isNull());
}

} // namespace
