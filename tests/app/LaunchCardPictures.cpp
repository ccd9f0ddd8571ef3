#include "app/LaunchBrandView.h"
#include "controls/BuildInfo.h"
#include "tests/support/PrivateDesktop.h"
#include "tests/support/ScreenshotThemes.h"

#include <QDir>
#include <QImage>
#include <cstdio>
#include <gtest/gtest.h>

// Pictures of the launch card as people see it, in every look, on a private X server (the GTK platform theme
// needs a display), kept beside the program for review.
namespace {

const QColor darkTeal(18, 63, 79);

// Over a white window the card keeps an outline, its corners blend into what is behind them and its icon is
// drawn, in every look the desktop may have: the card's own colours do not follow the theme.
TEST(LaunchCardPictures, OverAWhiteWindowItHasAnOutlineSmoothCornersAndTheIcon) {
    for (const ScreenshotTheme& theme : screenshotThemes()) {
        SCOPED_TRACE(theme.name.toStdString());
        theme.apply();
        LaunchBrandView card(LaunchSplashContent(BuildInfo::mainBundleInfo()), QRect(0, 0, 640, 360));
        QImage image(640, 360, QImage::Format_ARGB32);
        image.fill(Qt::white);
        card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QString path = QDir(QStringLiteral(KEYQUILL_PICTURE_FOLDER))
                                 .filePath(QStringLiteral("launch-card-%1.png").arg(theme.name));
        ASSERT_TRUE(image.save(path));
        std::printf("launch card over a white window: %s\n", qPrintable(path));

        EXPECT_EQ(image.pixelColor(1, 1).rgb(), QColor(Qt::white).rgb()) << "the window shows at the corner";
        EXPECT_EQ(image.pixelColor(200, 60).rgb(), darkTeal.rgb());
        EXPECT_EQ(image.pixelColor(390, 180).rgb(), QColor(Qt::white).rgb());
        EXPECT_LT(image.pixelColor(639, 180).lightness(), 240) << "the outline on the white part";
        EXPECT_LT(image.pixelColor(500, 0).lightness(), 240);
        EXPECT_LT(image.pixelColor(500, 359).lightness(), 240);
        // Along each corner's diagonal the colour passes through blends of white and the card.
        const auto blendsAlong = [&](const QPoint& corner, const QPoint& inward) {
            int blends = 0;
            for (int step = 0; step < 22; ++step) {
                const int lightness = image.pixelColor(corner + inward * step).lightness();
                blends += lightness > 60 && lightness < 230;
            }
            return blends;
        };
        EXPECT_GE(blendsAlong(QPoint(0, 0), QPoint(1, 1)), 1) << "top left";
        EXPECT_GE(blendsAlong(QPoint(0, 359), QPoint(1, -1)), 1) << "bottom left";
        // The white part's corners meet a white window: only the outline shows where the curve runs.
        EXPECT_EQ(image.pixelColor(638, 1).rgb(), QColor(Qt::white).rgb()) << "top right, outside the curve";
        EXPECT_EQ(image.pixelColor(638, 358).rgb(), QColor(Qt::white).rgb())
            << "bottom right, outside the curve";
        // The application's icon fills its square: more than the dark teal shows there.
        int iconPixels = 0;
        for (int y = 40; y < 124; y += 4) {
            for (int x = 40; x < 124; x += 4)
                iconPixels += image.pixelColor(x, y).rgb() != darkTeal.rgb();
        }
        EXPECT_GT(iconPixels, 100) << "the icon in its square";
    }
}

} // namespace

int main(int argc, char** argv) {
    return PrivateDesktop("launch_card_pictures").withXServer().withSessionBus().runTests(argc, argv);
}
