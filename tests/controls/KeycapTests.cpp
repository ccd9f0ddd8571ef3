/*
 * Tests the keycap that shows a shortcut, from its rules to its pixels. KeycapPainter supplies the
 * tokens, texts, colours and sizes, which are checked as plain values; KeycapBadge and KeycapCell
 * then put them on a widget and into an item view's row, where rendered images are sampled.
 * Colours are looked up when asked for, so a PaletteScope has to be alive around each lookup or
 * grab that expects its palette. The last test saves a sheet of caps for each palette.
 */
#include "controls/KeycapBadge.h"
#include "controls/KeycapCell.h"
#include "controls/KeycapPainter.h"
#include "library/Snippet.h"
#include "platform/ui/SystemColors.h"
#include "tests/controls/Palettes.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/QStringPrinting.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <cstdio>

#include <QFontDatabase>
#include <gtest/gtest.h>

namespace {

using Foreground = KeycapPainter::Foreground;
using Keycap = KeycapPainter::Keycap;

TEST(KeycapPainter, SplitsADisplayStringAtItsModifiersOnly) {
    struct Case {
        QString display;
        QStringList expected;
    };
    // Splitting at every plus sign would break "Alt+Keypad +" into three parts with an empty one
    // at the end. Only the plus after a modifier separates, so the key keeps its own sign. An
    // empty string gives no tokens rather than one empty token.
    const std::vector<Case> cases = {
        {u"Ctrl+Alt+G"_qs, {"Ctrl", "Alt", "G"}},
        {u"Ctrl+Shift+Super+F5"_qs, {"Ctrl", "Shift", "Super", "F5"}},
        {u"Alt+Keypad +"_qs, {"Alt", "Keypad +"}},
        {u"Ctrl+Page Up"_qs, {"Ctrl", "Page Up"}},
        {u"Super+="_qs, {"Super", "="}},
        {u"G"_qs, {"G"}},
        {QString(), {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.display.toStdString());
        EXPECT_EQ(KeycapPainter::tokens(test.display), test.expected);
    }
}

TEST(KeycapPainter, GivesEveryKeyItsOwnCapAfterAllFourModifiers) {
    // The control, option, shift and command bits are expected as Ctrl, Alt, Shift and Super, in
    // that order.
    const qint64 all = Snippet::controlModifier | Snippet::optionModifier | Snippet::shiftModifier |
                       Snippet::commandModifier;
    // Runs over all the named keys, so a new name that the splitting would cut apart fails here
    // under its own trace.
    for (const auto& [keyCode, name] : Snippet::keyCodeNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(KeycapPainter::tokens(Snippet::shortcutDisplayString(keyCode, all)),
                  QStringList({"Ctrl", "Alt", "Shift", "Super", name}));
        EXPECT_EQ(KeycapPainter::tokens(Snippet::shortcutDisplayString(keyCode, Snippet::controlModifier)),
                  QStringList({"Ctrl", name}));
    }
}

TEST(KeycapPainter, ShowsNoShortcutUnlessSetWithACombo) {
    struct Case {
        Keycap keycap;
        QString text;
        QColor color;
    };
    // The text needs both the flag and a combo, while the colour follows the flag alone. The
    // second case shows the difference: set but empty, it reads "No shortcut" in the colour of an
    // assigned one.
    const std::vector<Case> cases = {
        {{u"Ctrl+G"_qs, false}, u"No shortcut"_qs, KeycapPainter::unsetTextColor()},
        {{QString(), true}, u"No shortcut"_qs, KeycapPainter::assignedTextColor()},
        {{u"Ctrl+G"_qs, true}, u"Ctrl+G"_qs, KeycapPainter::assignedTextColor()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.keycap.combo.toStdString());
        EXPECT_EQ(KeycapPainter::text(test.keycap), test.text);
        EXPECT_EQ(KeycapPainter::textColor(test.keycap.isSet, Foreground::secondary), test.color);
    }
}

TEST(KeycapPainter, ChoosesItsThreeColoursByTheLightOrDarkPalette) {
    struct Case {
        const char* name;
        QPalette palette;
        QColor assigned;
        QColor unset;
        QColor fill;
    };
    // The last number is the alpha out of 255: 217 is about 85 %, 128 about 50 %, 140 about 55 %
    // and 26 about 10 %. The light fill is the one opaque colour here.
    const std::vector<Case> cases = {
        {"light", lightPalette(), QColor(0, 0, 0, 217), QColor(0, 0, 0, 128), QColor(220, 220, 220)},
        {"dark", darkPalette(), QColor(255, 255, 255, 217), QColor(255, 255, 255, 140),
         QColor(255, 255, 255, 26)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const PaletteScope scope(test.palette);
        EXPECT_EQ(KeycapPainter::assignedTextColor(), test.assigned);
        EXPECT_EQ(KeycapPainter::unsetTextColor(), test.unset);
        EXPECT_EQ(KeycapPainter::unselectedFillColor(), test.fill);
        EXPECT_EQ(KeycapPainter::fillColor(Foreground::secondary), test.fill);
        EXPECT_EQ(KeycapPainter::borderColor(), SystemColors::separator());
        // A selected row has the same colours in both.
        EXPECT_EQ(KeycapPainter::textColor(true, Foreground::selectedContent), QColor(Qt::white));
        EXPECT_EQ(KeycapPainter::textColor(false, Foreground::selectedContent), QColor(Qt::white));
        // QColor keeps 16 bits per channel and compares them all, so an alpha set as a fraction
        // can differ from 46 set as a byte. Comparing rgba() rounds both to 8 bits first.
        EXPECT_EQ(KeycapPainter::fillColor(Foreground::selectedContent).rgba(),
                  QColor(255, 255, 255, 46).rgba());
    }
}

TEST(KeycapPainter, NoShortcutReadsOnItsCapOnEveryGroundInBothSchemes) {
    for (const bool dark : {false, true}) {
        const PaletteScope scope(dark ? darkPalette() : lightPalette());
        for (const QColor& ground : {SystemColors::windowBackground(), SystemColors::textBackground(),
                                     SystemColors::controlBackground()}) {
            SCOPED_TRACE(std::string(dark ? "dark on " : "light on ") + ground.name().toStdString());
            // A contrast ratio needs opaque colours. The translucent fill is therefore laid over
            // the ground first, and the text then over that result, in the order they are painted.
            const QColor cap = ColourContrast::over(KeycapPainter::fillColor(Foreground::secondary), ground);
            const QColor text =
                ColourContrast::over(KeycapPainter::textColor(false, Foreground::secondary), cap);
            // Unset text is the fainter of the two, so it is the one held to the limit of 3 to 1;
            // the next check puts set text above it.
            EXPECT_GE(ColourContrast::ratio(text, cap), 3.0);
            // A set shortcut stands out more than none.
            EXPECT_GT(
                ColourContrast::ratio(
                    ColourContrast::over(KeycapPainter::textColor(true, Foreground::secondary), cap), cap),
                ColourContrast::ratio(text, cap));
        }
    }
}

TEST(KeycapPainter, SizesANormalCapByItsTextAndALargeOneAtLeastThirtySquare) {
    const Keycap normal{u"Ctrl+Alt+G"_qs, true, false};
    const QFontMetricsF metrics(KeycapPainter::font(false));
    // The cap is 12 wider than its text and 6 higher than a line of its font.
    EXPECT_EQ(KeycapPainter::size(normal),
              QSizeF(metrics.horizontalAdvance(u"Ctrl+Alt+G"_qs) + 12, metrics.height() + 6));
    EXPECT_EQ(KeycapPainter::cornerRadius(false), 5);
    // A single letter stays narrower than 30 here, which shows that the minimum belongs to large
    // caps alone.
    EXPECT_LT(KeycapPainter::size({u"G"_qs, true, false}).width(), 30);

    const Keycap large{u"G"_qs, true, true};
    // The letter needs less than 30 both ways, so both sides are raised to the minimum. The long
    // combo at the end of this test shows that the width still grows past it.
    EXPECT_EQ(KeycapPainter::size(large), QSizeF(30, 30));
    EXPECT_EQ(KeycapPainter::cornerRadius(true), 7);
    EXPECT_EQ(KeycapPainter::font(true).pixelSize(), 13);
    EXPECT_EQ(KeycapPainter::font(false).pixelSize(), 11);
    // The desktop's monospaced font, whatever the installed fonts say of their own pitch.
    EXPECT_EQ(KeycapPainter::font(false).family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_GT(KeycapPainter::size({u"Ctrl+Shift+Page Down"_qs, true, true}).width(), 30);
}

// The colour of the cap's fill on the left edge of a badge, just inside its border.
QColor fillPixel(KeycapBadge& badge) {
    const QImage image = badge.grab().toImage();
    // Three pixels in is past the border and still left of the text, and half the height keeps
    // clear of the rounded corners.
    return image.pixelColor(3, image.height() / 2);
}

TEST(KeycapBadge, TakesTheOtherPaletteColoursWithoutBeingRebuilt) {
    KeycapBadge badge(u"Ctrl+Alt+G"_qs, true);
    // No layout sizes this badge, so it is given its hint by hand before it is grabbed.
    badge.resize(badge.sizeHint());
    EXPECT_EQ(fillPixel(badge), QColor(220, 220, 220));
    {
        // Only the application's palette changes here; the badge is the same object before, during
        // and after the scope.
        const PaletteScope dark(darkPalette());
        const QColor darkFill = fillPixel(badge);
        EXPECT_NE(darkFill, QColor(220, 220, 220));
        // The faint white of the dark fill over whatever lies below.
        EXPECT_NEAR(darkFill.alpha(), 26, 2);
    }
    // The scope has ended and the light palette is back, so the first colour has to return as
    // well.
    EXPECT_EQ(fillPixel(badge), QColor(220, 220, 220));

    const QSize before = badge.sizeHint();
    badge.setIsSet(false);
    EXPECT_GT(badge.sizeHint().width(), before.width()) << "\"No shortcut\" is wider";
    const KeycapBadge largeToken(u"G"_qs, true, true);
    EXPECT_EQ(largeToken.sizeHint(), QSize(30, 30));
}

TEST(KeycapCell, PaintsOnSelectedRowsInTheSelectedContentColoursInsideTheCell) {
    QStyleOptionViewItem option;
    // Set explicitly, since a new option takes the direction of the application.
    option.direction = Qt::LeftToRight;
    EXPECT_EQ(KeycapCell::foreground(option), Foreground::secondary);
    option.state |= QStyle::State_Selected;
    EXPECT_EQ(KeycapCell::foreground(option), Foreground::selectedContent);

    const Keycap keycap{u"Ctrl+K"_qs, true};
    const QSize size = KeycapCell::sizeHint(keycap);
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 122, 255));
    QPainter painter(&image);
    const QRect cell(10, 5, 180, 30);
    // paint answers the rectangle the cap took up, which the checks below compare with the cell.
    // The option is still marked as selected from above.
    const QRect leading = KeycapCell::paint(painter, option, cell, keycap);
    EXPECT_EQ(leading.size(), size);
    EXPECT_EQ(leading.left(), cell.left());
    EXPECT_TRUE(cell.contains(leading));
    // Whole-pixel rectangles cannot always share a centre, so one pixel of difference is allowed.
    EXPECT_LE(std::abs(leading.center().y() - cell.center().y()), 1) << "centred in the row";
    option.direction = Qt::RightToLeft;
    const QRect trailing = KeycapCell::paint(painter, option, cell, keycap);
    // Right to left, the same cap sits against the other end of the cell.
    EXPECT_EQ(trailing.right(), cell.right());
    // Painting is finished before the pixels are read back.
    painter.end();
    // White at 18 % over the selection colour.
    const QColor fill = image.pixelColor(leading.left() + 3, leading.center().y());
    // The ground has no red, so 0.18 * 255 gives about 45. Its blue is already 255 and stays there
    // under white.
    EXPECT_NEAR(fill.red(), int(0.18 * 255 + 0.82 * 0), 3);
    EXPECT_NEAR(fill.blue(), int(0.18 * 255 + 0.82 * 255), 3);
    // The cell starts at x = 10, so the pixel at x = 5 has to keep the ground colour.
    EXPECT_EQ(image.pixelColor(5, 20), QColor(0, 122, 255)) << "nothing outside the cap";
}

// Every form of the cap on a window background.
QImage keycapSheet() {
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&sheet);
    // Adds a line with a title and one badge for each cap. The widgets belong to the sheet through
    // their parents and go with it when the function returns.
    const auto row = [&](const QString& title, const std::vector<Keycap>& caps) {
        auto* line = new QWidget(&sheet);
        auto* layout = new QHBoxLayout(line);
        layout->addWidget(new QLabel(title, line));
        for (const Keycap& keycap : caps) {
            layout->addWidget(new KeycapBadge(keycap.combo, keycap.isSet, keycap.large, line));
        }
        // Takes up the spare width, so the caps keep their own size at the left.
        layout->addStretch();
        column->addWidget(line);
    };
    row(u"Set"_qs, {{u"Ctrl+Alt+G"_qs, true}, {u"Ctrl+Shift+Super+Page Down"_qs, true}});
    row(u"Unset"_qs, {{QString(), false}, {u"Ctrl+G"_qs, false}});
    std::vector<Keycap> tokens;
    // Each token becomes a cap of its own, so this row shows Ctrl, Alt and G as three large caps.
    for (const QString& token : KeycapPainter::tokens(u"Ctrl+Alt+G"_qs))
        tokens.push_back({token, true, true});
    row(u"Large tokens"_qs, tokens);
    // The width is fixed and the height follows the rows; the grab then renders the sheet without
    // showing it.
    sheet.resize(420, sheet.sizeHint().height());
    return sheet.grab().toImage();
}

TEST(KeycapBadge, LooksRightInTheLightAndDarkPalettes) {
    for (const auto& [name, palette] :
         {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}}) {
        // Has to be in place before the sheet is built and grabbed, because both happen inside
        // keycapSheet.
        const PaletteScope scope(palette);
        const QImage image = keycapSheet();
        const QString path = QStringLiteral(KEYQUILL_SHOTS_DIR "/controls-keycaps-%1.png").arg(name);
        ASSERT_TRUE(image.save(path));
        std::printf("keycaps (%s): %s\n", name, qPrintable(path));
    }
}

} // namespace
