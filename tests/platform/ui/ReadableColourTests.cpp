/*
 * Checks the contrast arithmetic and the two corrections built on it: moving a text colour towards
 * a stronger one, and deepening a ground under fixed text. Both must reach the required contrast,
 * go no further than needed and leave colours that already read untouched.
 */
#include "platform/ui/ReadableColour.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadableColourTest, RatiosAreThoseOfTheAccessibilityGuidelines) {
    // Black on white is the largest ratio: (1 + 0.05) / (0 + 0.05) = 21. Equal colours give 1.
    EXPECT_NEAR(ReadableColour::ratio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(ReadableColour::ratio(Qt::white, Qt::white), 1.0, 0.001);
    EXPECT_NEAR(ReadableColour::ratio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

// A faint text is deepened only as far as it must be, on every ground; one that reads stays as it is.
TEST(ReadableColourTest, ATextIsMovedTowardsItsStrongestFormUntilItReadsOnEveryGround) {
    struct Case {
        const char* name;
        QColor text;
        QColor strongest;
        QList<QColor> grounds;
    };
    const std::vector<Case> cases = {
        {"light grey on a light menu", QColor(190, 190, 190), Qt::black, {QColor(239, 239, 239), Qt::white}},
        {"translucent light on a dark menu",
         QColor(235, 235, 240, 90),
         QColor(235, 235, 240),
         {QColor(30, 30, 32), QColor(44, 44, 46)}},
        {"already readable", QColor(60, 60, 60), Qt::black, {Qt::white}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QColor shown = ReadableColour::textOn(row.text, row.strongest, row.grounds);
        // One colour has to serve all grounds of a row, so the hardest ground decides how far it
        // moves.
        for (const QColor& ground : row.grounds)
            EXPECT_GE(ReadableColour::ratio(shown, ground), ReadableColour::textContrast);
        // Translucent text is flattened onto the first ground, since contrast depends on the
        // colour actually seen.
        const QColor opaque = ReadableColour::over(row.text, row.grounds.front());
        // First and last cover every ground here, as no row has more than two.
        if (ReadableColour::ratio(opaque, row.grounds.front()) >= ReadableColour::textContrast &&
            ReadableColour::ratio(opaque, row.grounds.back()) >= ReadableColour::textContrast)
            EXPECT_EQ(shown, opaque);
        else
            EXPECT_NE(shown, ReadableColour::over(row.strongest, row.grounds.front()))
                << "no further than needed";
    }
}

// A highlight too light for white text is deepened in its own hue; one dark enough stays.
TEST(ReadableColourTest, AGroundIsDeepenedInItsHueUntilItsTextReads) {
    for (const QColor& highlight : {QColor(10, 132, 255), QColor(48, 140, 198), QColor(53, 132, 228)}) {
        SCOPED_TRACE(highlight.name().toStdString());
        const QColor ground = ReadableColour::groundUnder(highlight, Qt::white);
        EXPECT_GE(ReadableColour::ratio(ground, Qt::white), ReadableColour::textContrast);
        // Channels are whole numbers, so deepening can shift the hue by a degree or so.
        EXPECT_NEAR(ground.hslHue(), highlight.hslHue(), 3);
    }
    EXPECT_EQ(ReadableColour::groundUnder(QColor(0, 60, 120), Qt::white), QColor(0, 60, 120));
}

} // namespace
