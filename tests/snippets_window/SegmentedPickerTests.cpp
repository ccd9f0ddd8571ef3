/*
 * Clicks through a two-segment picker in each mix of light or dark palette and titles or symbols,
 * and measures how much of each segment is painted in the highlight colour.
 */
#include "platform/DesktopStyle.h"
#include "snippets_window/SegmentedPicker.h"
#include "tests/support/DarkDesktopPalette.h"
#include "tests/support/HighlightShare.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A click on a segment makes it the chosen one, and the chosen segment reads as chosen, light and dark: in
// the highlight colour, the others not.
TEST(SegmentedPickerTest, TheChosenSegmentReadsAsChosenInBothSchemes) {
    // The application takes ownership of the style. It is set first because the light palette
    // below comes from it.
    QApplication::setStyle(new DesktopStyle);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? darkDesktopPalette() : QApplication::style()->standardPalette());
        for (const bool titles : {true, false}) {
            SCOPED_TRACE(titles ? "titles" : "symbols only");
            SegmentedPicker picker(QStringLiteral("View mode"),
                                   {{QStringLiteral("List"), QStringLiteral("sidebar.left")},
                                    {QStringLiteral("Table"), QStringLiteral("tablecells")}},
                                   titles);
            // Starting at segment 0 makes the click on 1 a real change, and the click on 0 then
            // changes it back.
            picker.setCurrent(0);
            picker.show();
            QSignalSpy chosen(&picker, &SegmentedPicker::chosen);
            for (const int option : {1, 0}) {
                QTest::mouseClick(picker.button(option), Qt::LeftButton);
                // The spy keeps the signals of both clicks, so the last one counts; -1 matches no
                // segment and stands for no signal at all.
                ASSERT_EQ(chosen.count() > 0 ? chosen.last().at(0).toInt() : -1, option);
                const double chosenShare = HighlightShare::of(*picker.button(option));
                const double otherShare = HighlightShare::of(*picker.button(1 - option));
                EXPECT_GT(chosenShare, 0.4) << option;
                EXPECT_LT(otherShare, 0.05) << option;
            }
        }
    }
    // The palette is shared by the whole application, so a dark one would leak into later tests.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

} // namespace
