/*
 * Checks the launch card in two ways: by the row geometry it reports and by single pixels of the
 * picture it draws. Positions refer to the card at 640 × 360, with a dark teal part on the left
 * and a white part on the right. Tests that look for the icon install a red one before they draw,
 * because the card shows the application's window icon.
 */
#include "app/LaunchBrandView.h"
#include "tests/support/QStringPrinting.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

const QColor darkTeal(18, 63, 79);

LaunchSplashContent content() {
    return LaunchSplashContent({{LaunchSplashContent::shortVersionKey, QStringLiteral("1.0.0")}});
}

// The program's icon as a plain red square, so the test can find where it is drawn.
class RedApplicationIcon {
public:
    RedApplicationIcon() {
        QPixmap red(64, 64);
        red.fill(Qt::red);
        QGuiApplication::setWindowIcon(QIcon(red));
    }
    // The window icon belongs to the whole application, so it is cleared again for the tests that
    // follow.
    ~RedApplicationIcon() { QGuiApplication::setWindowIcon(QIcon()); }
};

TEST(LaunchBrandView, TheExampleRowsAreCentredBetweenTheTopPaddingAndTheMakerLine) {
    const LaunchBrandView card(content(), QRect(0, 0, 640, 360));
    const QList<LaunchBrandView::ExampleRowFrame> rows = card.exampleRowFrames();
    ASSERT_EQ(rows.size(), 4);
    // The top padding ends at 26. Equal space above the first row and below the last means that
    // the rows are centred as one block.
    const qreal spaceAbove = rows.first().row.top() - 26;
    const qreal spaceBelow = card.makerLineTop() - rows.last().row.bottom();
    EXPECT_NEAR(spaceAbove, spaceBelow, 1e-9);
    EXPECT_GT(spaceAbove, 0);
    const QFontMetricsF keys(ShortcutRowLayout::keyFont());
    for (qsizetype index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(index);
        const LaunchBrandView::ExampleRowFrame& row = rows.at(index);
        EXPECT_EQ(row.row.left(), 398);
        EXPECT_EQ(row.row.right(), 622);
        // The row is 14 taller than the name or the chip, whichever is higher. The chip adds 4 to
        // its text, 2 above and 2 below.
        EXPECT_EQ(row.row.height(),
                  14 + std::max(QFontMetricsF(ShortcutRowLayout::nameFont()).height(), 4 + keys.height()));
        if (index > 0) {
            EXPECT_NEAR(row.row.top() - rows.at(index - 1).row.bottom(), 7, 1e-9);
        }
        // The chip and the name keep 10 from the row's ends: 622 - 10 = 612 and 398 + 10 = 408.
        // The chip's extra width of 12 is 6 on each side of the text, which matches the text's
        // offset of 6.
        EXPECT_EQ(row.chip.right(), 612);
        EXPECT_NEAR(row.chip.width(), 12 + keys.horizontalAdvance(card.content().examples.at(index).shortcut),
                    1e-9);
        EXPECT_NEAR(row.chip.center().y(), row.row.center().y(), 1e-9);
        EXPECT_EQ(row.shortcutOrigin, row.chip.topLeft() + QPointF(6, 2));
        EXPECT_EQ(row.name.left(), 408);
        EXPECT_NEAR(row.name.right(), row.chip.left() - 10, 1e-9);
        EXPECT_NEAR(row.name.center().y(), row.row.center().y(), 1e-9);
    }
}

TEST(LaunchBrandView, DrawsTheCardWithItsArtwork) {
    const RedApplicationIcon icon;
    LaunchBrandView card(content(), QRect(0, 0, 640, 360));
    const QImage image = card.grab().toImage();

    EXPECT_EQ(image.size(), QSize(640, 360));
    // Rounded corners let the desktop show through.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(638, 358).alpha(), 0);
    EXPECT_EQ(image.pixelColor(200, 60).rgb(), darkTeal.rgb());
    EXPECT_EQ(image.pixelColor(81, 82).rgb(), QColor(Qt::red).rgb()) << "the icon in its square";
    EXPECT_EQ(image.pixelColor(20, 82).rgb(), darkTeal.rgb()) << "left of the icon";
    EXPECT_EQ(image.pixelColor(390, 180).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(image.pixelColor(630, 180).rgb(), QColor(Qt::white).rgb());

    // Each row is a faint grey band with a white chip at its right.
    const LaunchBrandView::ExampleRowFrame row = card.exampleRowFrames().first();
    // Three pixels in from the left is x = 401, before the name starts at 408, so the probe meets
    // the band and no letter. In the chip, 3 is likewise short of the text at 6.
    const QColor band = image.pixelColor(int(row.row.left()) + 3, int(row.row.center().y()));
    EXPECT_LT(band.lightness(), 255);
    EXPECT_GT(band.lightness(), 200);
    EXPECT_EQ(image.pixelColor(int(row.chip.left()) + 3, int(row.chip.center().y())).rgb(),
              QColor(Qt::white).rgb());

    // The text is there: dark pixels in the name's box, light ones in the dark part's title.
    const auto hasInk = [&](const QRect& box, const std::function<bool(const QColor&)>& ink) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                if (ink(image.pixelColor(x, y)))
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hasInk(row.name.toRect(), [](const QColor& c) { return c.lightness() < 120; }));
    EXPECT_TRUE(hasInk(QRect(34, 146, 150, 50), [](const QColor& c) { return c.lightness() > 230; }));
    EXPECT_TRUE(hasInk(QRect(400, 320, 220, 22), [](const QColor& c) { return c.lightness() < 200; }))
        << "the maker line at the lower right";
}

// A copyright too long for one line beside the rows is broken onto lines that all stay on the white part.
TEST(LaunchBrandView, ALongCopyrightStaysOnTheWhitePart) {
    const LaunchSplashContent longLine(
        {{LaunchSplashContent::shortVersionKey, QStringLiteral("1.0")},
         {LaunchSplashContent::copyrightKey,
          QStringLiteral("Copyright © 2026 Ostrevane. All rights reserved.")}});
    LaunchBrandView card(longLine, QRect(0, 0, 640, 360));
    const QImage image = card.grab().toImage();
    // Columns 200 to 379 belong to the dark part and must keep its plain colour from the maker
    // line's top down to row 339. The assertion stops at the first stray pixel instead of
    // reporting each one.
    for (int y = int(card.makerLineTop()); y < 340; ++y) {
        for (int x = 200; x < 380; ++x)
            ASSERT_EQ(image.pixelColor(x, y).rgb(), darkTeal.rgb()) << "maker line ink at " << x << "," << y;
    }
    // The example rows still sit between the top and the maker line.
    EXPECT_LT(card.exampleRowFrames().last().row.bottom(), card.makerLineTop());
}

TEST(LaunchBrandView, AScaledViewDrawsTheCanvasCentred) {
    const RedApplicationIcon icon;
    // The width sets the scale: 400 / 640 = 0.625 is less than 300 / 360.
    LaunchBrandView card(content(), QRect(0, 0, 400, 300));
    const QImage image = card.grab().toImage();
    // Scale 0.625: the 400 × 225 card leaves 37.5 above and below.
    EXPECT_EQ(image.pixelColor(200, 20).alpha(), 0);
    EXPECT_EQ(image.pixelColor(200, 280).alpha(), 0);
    // The icon pixel (81, 82) of the full-size card lands at 81 × 0.625 ≈ 51 and 82 × 0.625 + 37.5
    // ≈ 89.
    EXPECT_EQ(image.pixelColor(51, 89).rgb(), QColor(Qt::red).rgb());
    // Scaled back, x = 230 is 368 on the full-size card and x = 245 is 392, one on each side of
    // the edge between the dark and the white part.
    EXPECT_EQ(image.pixelColor(230, 150).rgb(), darkTeal.rgb());
    EXPECT_EQ(image.pixelColor(245, 150).rgb(), QColor(Qt::white).rgb());
}

} // namespace
