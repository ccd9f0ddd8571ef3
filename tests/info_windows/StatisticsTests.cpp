/*
 * Tests usage statistics from the single caption up to the whole window. StatisticsReport turns
 * the snippets, the usage store and the current time into rows and tiles, then filters and sorts
 * the rows; StatisticsView shows the result and reworks it on clicks, keys, screen reader presses
 * and a timer. The fixture's five snippets have uses at chosen distances from the scheduler's
 * clock, so the expected counts can be worked out by hand. Time moves only when a test advances
 * that clock. Tests that change the application's style or palette affect the whole process.
 */
#include "controls/BrandMarker.h"
#include "info_windows/FittingLabel.h"
#include "info_windows/StatisticsReport.h"
#include "info_windows/StatisticsSearch.h"
#include "info_windows/StatisticsView.h"
#include "library/SnippetStore.h"
#include "library/UsageStore.h"
#include "library/UsageWriteQueue.h"
#include "platform/ui/AccessibleTableHeaderCell.h"
#include "platform/ui/DesktopStyle.h"
#include "tests/support/DarkDesktopPalette.h"
#include "tests/support/HighlightShare.h"
#include "tests/support/PaintedTextRecorder.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

namespace {
using Filter = StatisticsReport::Filter;
using Column = StatisticsReport::Column;
// Seconds in a day, to match the scheduler's clock.
constexpr double day = 86400.0;

// Keeps the order of the rows, so comparing the names checks the sorting as well as the selection.
QStringList namesOf(const QList<StatisticsReport::Row>& rows) {
    QStringList names;
    for (const StatisticsReport::Row& row : rows)
        names.append(row.name);
    return names;
}

// A caption shrinks its font to fit a narrow tile but keeps the height of its full-size line, so a row
// laid out while it was narrow still fits it once it widens.
TEST(FittingLabelTest, ShrinksItsFontToTheWidthButAsksForTheFullHeight) {
    FittingLabel label(0.6);
    QFont font = label.font();
    font.setPointSizeF(8);
    label.setFont(font);
    label.setText(QStringLiteral("1 paste · 1 snippet"));
    // Taken before any resize, so this is the size of the line at its full 8 points, against which
    // the later sizes are measured.
    const QSize full = label.sizeHint();
    label.show();
    // The label goes from its full width to three quarters and then to a quarter. At a quarter the
    // text would have to shrink below the permitted scale of 0.6, which brings out the lower
    // limit: 8 * 0.6 = 4.8 points.
    for (const int width : {full.width(), full.width() * 3 / 4, full.width() / 4}) {
        label.resize(width, full.height());
        EXPECT_LE(label.font().pointSizeF(), 8.0) << width;
        EXPECT_EQ(label.sizeHint().height(), full.height()) << width;
        // A minimum width of 1 lets a layout make the tile as narrow as it likes; with the text's
        // width as minimum the caption would hold the tile open and have no reason to shrink.
        EXPECT_EQ(label.minimumSizeHint(), QSize(1, full.height())) << width;
    }
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 8 * 0.6) << "no smaller than its minimum scale";
    // Widening brings back all 8 points, so the fit must start from the font that was set and not
    // from the one already shrunk.
    label.resize(full.width(), full.height());
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 8.0);
}

// However narrow its tile, a caption's line stays inside the caption: shrunk while it can, then cut with an
// ellipsis, never drawn into the tile's margin.
TEST(FittingLabelTest, KeepsItsLineInsideItsWidth) {
    FittingLabel label(0.6);
    QFont font = label.font();
    font.setPointSizeF(8);
    label.setFont(font);
    const QString text = QStringLiteral("1 paste · 1 snippet");
    label.setText(text);
    const QSize full = label.sizeHint();
    label.show();
    QString narrowest;
    // Small steps of 2 pixels pass through both stages, the shrinking font and then the cut text,
    // and the places where rounding could push the line over the edge.
    for (int width = full.width(); width >= full.width() / 4; width -= 2) {
        label.resize(width, full.height());
        const QList<PaintedTextRecorder::Run> runs = PaintedTextRecorder::record(label);
        // The line must be painted in one piece, since only the first run is measured below.
        ASSERT_EQ(runs.size(), 1) << width;
        EXPECT_GE(runs[0].position.x(), 0) << width;
        // A fraction of a pixel is the rounding of the label's own size.
        EXPECT_LE(runs[0].position.x() + runs[0].width, width + 0.5)
            << width << " " << runs[0].text.toStdString();
        // After the loop this holds what was drawn at the smallest width, where the ellipsis is
        // expected.
        narrowest = runs[0].text;
    }
    EXPECT_TRUE(narrowest.endsWith(QChar(0x2026))) << narrowest.toStdString();
    label.resize(full);
    // value(0) gives an empty run if nothing was painted, so the comparison fails instead of
    // reading past the end of the list.
    EXPECT_EQ(PaintedTextRecorder::record(label).value(0).text, text);
}

TEST(StatisticsSearchTest, FoldingIgnoresCaseAccentsAndWidth) {
    // The text to search in is passed as it is, while the term must already be folded by the
    // caller. That way a term is folded once and not again for each row.
    EXPECT_TRUE(StatisticsSearch::contains(QStringLiteral("CAFE menu"),
                                           StatisticsSearch::folded(QStringLiteral("café"))));
    EXPECT_TRUE(StatisticsSearch::contains(QStringLiteral("Crème Brûlée"),
                                           StatisticsSearch::folded(QStringLiteral("BRULEE"))));
    EXPECT_TRUE(StatisticsSearch::contains(QStringLiteral("ＡＢＣ"),
                                           StatisticsSearch::folded(QStringLiteral("abc"))));
    // The ß becomes two letters when folded, so this match needs full case folding; turning single
    // letters into lower case wouldn't find it.
    EXPECT_TRUE(StatisticsSearch::contains(QStringLiteral("Straße"),
                                           StatisticsSearch::folded(QStringLiteral("STRASSE"))));
    EXPECT_FALSE(StatisticsSearch::contains(QStringLiteral("cafe"),
                                            StatisticsSearch::folded(QStringLiteral("cafes"))));
}

// A small library with usage: a café snippet pasted today and last week, an alpha snippet pasted twice long
// ago, an untitled snippet never used, one with a key but no modifiers, and one deleted with its record kept.
class StatisticsFixture : public testing::Test, protected TestLibrary {
protected:
    // The order matters: all five snippets are stored, their uses recorded, and only then is the
    // last one left out and the usage store synced with the other four. That leaves a record whose
    // snippet is gone, as a deletion in the app would.
    StatisticsFixture() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        cafe = make(QStringLiteral("Café Menu"), 1, Snippet::controlModifier | Snippet::optionModifier);
        alpha = make(QStringLiteral("alpha"), std::nullopt, std::nullopt);
        untitled = make(QString(), std::nullopt, std::nullopt);
        keyOnly = make(QStringLiteral("Key only"), 5, std::nullopt);
        gone = make(QStringLiteral("Gone snippet"), 3, Snippet::commandModifier);
        store->setSnippets({cafe, alpha, untitled, keyOnly, gone});
        const double now = scheduler.now();
        // The rows are expected to call this paste "today", so the scheduler's starting time must
        // be more than a minute past midnight.
        usage().recordUse(cafe.id, cafe.label, now - 60);
        usage().recordUse(cafe.id, cafe.label, now - 5 * day);
        usage().recordUse(alpha.id, alpha.label, now - 100 * day);
        usage().recordUse(alpha.id, alpha.label, now - 100 * day);
        usage().recordUse(gone.id, gone.label, now - 2 * day);
        store->setSnippets({cafe, alpha, untitled, keyOnly});
        usage().sync(store->snippets());
    }

    // Key and modifiers are separate optionals because a snippet may have one without the other,
    // which the key-only snippet relies on.
    Snippet make(const QString& label, std::optional<qint64> keyCode, std::optional<qint64> modifiers) {
        Snippet snippet = Snippet::makeNew();
        snippet.label = label;
        snippet.keyCode = keyCode;
        snippet.modifiers = modifiers;
        return snippet;
    }
    UsageStore& usage() { return store->usage(); }
    // Works the rows out anew on each call from the store and the clock as they are at that
    // moment.
    QList<StatisticsReport::Row> rows(bool includeDeleted) {
        return StatisticsReport::rows(store->snippets(), usage(), scheduler.now(), includeDeleted);
    }
    // Returns a reference into the list it is given, so that list must outlive the result; a
    // temporary list would leave it dangling. If no row has the name, the test is marked as failed
    // and gets an empty static row, so that its remaining checks can still run.
    const StatisticsReport::Row& rowNamed(const QList<StatisticsReport::Row>& rows, const QString& name) {
        for (const StatisticsReport::Row& row : rows)
            if (row.name == name)
                return row;
        static const StatisticsReport::Row none;
        ADD_FAILURE() << "no row " << name.toStdString();
        return none;
    }

    Snippet cafe, alpha, untitled, keyOnly, gone;
};

TEST_F(StatisticsFixture, RowsCarryNamesShortcutsCountsAndLastUse) {
    // Deleted snippets are included here, which makes five rows; the last check leaves them out
    // and gets four.
    const QList<StatisticsReport::Row> all = rows(true);
    ASSERT_EQ(all.size(), 5);
    const StatisticsReport::Row& cafeRow = rowNamed(all, QStringLiteral("Café Menu"));
    // The Mac-style modifiers are shown under their names on this desktop, so option reads as Alt.
    EXPECT_EQ(cafeRow.shortcut, QStringLiteral("Ctrl+Alt+S"));
    EXPECT_EQ(cafeRow.week, 2);
    EXPECT_EQ(cafeRow.recent, 2);
    EXPECT_EQ(cafeRow.lifetime, 2);
    EXPECT_EQ(cafeRow.lastUsed, QStringLiteral("today"));
    const StatisticsReport::Row& alphaRow = rowNamed(all, QStringLiteral("alpha"));
    EXPECT_EQ(alphaRow.shortcut, QStringLiteral("None"));
    EXPECT_EQ(alphaRow.week, 0);
    // Both alpha pastes are 100 days old, so they count towards the lifetime but not the week.
    EXPECT_EQ(alphaRow.lifetime, 2);
    const StatisticsReport::Row& untitledRow = rowNamed(all, QStringLiteral("Untitled snippet"));
    EXPECT_EQ(untitledRow.lastUsed, QStringLiteral("Never used"));
    // A row without uses carries the earliest date instead of none, so sorting by last use needs
    // no special case: such rows come last when the most recent is first.
    EXPECT_EQ(untitledRow.lastUsedDate, StatisticsReport::distantPast);
    // A key without modifiers reads "No shortcut", while a snippet without a key reads "None". The
    // deleted snippet also reads "None", although it had a key and a modifier before it was
    // removed.
    EXPECT_EQ(rowNamed(all, QStringLiteral("Key only")).shortcut, QStringLiteral("No shortcut"));
    const StatisticsReport::Row& goneRow = rowNamed(all, QStringLiteral("Gone snippet"));
    EXPECT_TRUE(goneRow.deleted);
    EXPECT_EQ(goneRow.shortcut, QStringLiteral("None"));
    EXPECT_EQ(goneRow.lastUsed, QStringLiteral("2 days ago"));
    EXPECT_EQ(rows(false).size(), 4);
}

TEST_F(StatisticsFixture, FilterToggleAndSearchTogether) {
    struct Case {
        const char* name;
        bool includeDeleted;
        Filter filter;
        QString search;
        QStringList names;
    };
    // Default order: lifetime, most first; ties by id text.
    const auto byLifetime = [&](QStringList names) { return names; };
    // Rows come in two kinds. Those with a search term list the exact names they expect, even when
    // that list is empty; those without one are checked by rule and by count further down.
    // byLifetime returns its list unchanged and only marks which order the names are in.
    const std::vector<Case> cases = {
        {"all", false, Filter::all, {}, {}},
        {"used", false, Filter::used, {}, {}},
        {"never", false, Filter::never, {}, {}},
        {"never with deleted", true, Filter::never, {}, {}},
        {"used with deleted", true, Filter::used, {}, {}},
        {"accent and case", false, Filter::all, QStringLiteral("  CAFÉ "),
         byLifetime({QStringLiteral("Café Menu")})},
        {"without the accent", false, Filter::all, QStringLiteral("cafe"),
         byLifetime({QStringLiteral("Café Menu")})},
        {"shortcut text", false, Filter::all, QStringLiteral(" No shortcut "),
         byLifetime({QStringLiteral("Key only")})},
        {"deleted found only with the toggle", false, Filter::all, QStringLiteral("gone"), {}},
        {"deleted with the toggle",
         true,
         Filter::all,
         QStringLiteral("gone"),
         {QStringLiteral("Gone snippet")}},
        {"search and filter", true, Filter::never, QStringLiteral("a"), {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QList<StatisticsReport::Row> kept = StatisticsReport::filtered(
            rows(row.includeDeleted), row.search, row.filter, StatisticsReport::defaultSort());
        // An empty list of names alone doesn't tell the two kinds apart, since "gone" without the
        // toggle really expects no rows. The search term is therefore looked at as well.
        if (!row.names.isEmpty() || !row.search.isEmpty()) {
            EXPECT_EQ(namesOf(kept), row.names);
            continue;
        }
        for (const StatisticsReport::Row& found : kept) {
            if (row.filter == Filter::used) {
                EXPECT_GT(found.lifetime, 0);
            }
            if (row.filter == Filter::never) {
                EXPECT_EQ(found.lifetime, 0);
            }
            EXPECT_TRUE(row.includeDeleted || !found.deleted);
        }
        // Four snippets are in the library and the deleted one makes five. Café and alpha are
        // used, and the deleted one makes three. Never used stays at two with or without the
        // toggle, because the deleted snippet has a paste.
        const qsizetype expected = row.filter == Filter::all    ? (row.includeDeleted ? 5 : 4)
                                   : row.filter == Filter::used ? (row.includeDeleted ? 3 : 2)
                                                                : 2;
        EXPECT_EQ(kept.size(), expected);
    }
}

TEST_F(StatisticsFixture, SortingIsTotalWithTheIdAsTieBreak) {
    const QList<StatisticsReport::Row> all = rows(true);
    // Lifetime most first; the two never-used rows and the two rows of lifetime 2 go by id text.
    const QList<StatisticsReport::Row> sorted =
        StatisticsReport::filtered(all, {}, Filter::all, StatisticsReport::defaultSort());
    // The ids are made new in each run, so the order within a tie can't be written down as names.
    // Each neighbouring pair is checked instead, and the strict comparison holds because no two
    // ids are equal.
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        EXPECT_GE(sorted[i - 1].lifetime, sorted[i].lifetime);
        if (sorted[i - 1].lifetime == sorted[i].lifetime) {
            EXPECT_LT(sorted[i - 1].id, sorted[i].id);
        }
    }
    // Last used in reverse: most recent first and never-used rows last.
    const QList<StatisticsReport::Row> byLastUse =
        StatisticsReport::filtered(all, {}, Filter::all, {StatisticsReport::initialSort(Column::lastUsed)});
    // Only the first three names are certain: used a minute, 2 days and 100 days ago. The last two
    // rows share the same date and are compared by id below.
    EXPECT_EQ(
        namesOf(byLastUse).mid(0, 3),
        (QStringList{QStringLiteral("Café Menu"), QStringLiteral("Gone snippet"), QStringLiteral("alpha")}));
    EXPECT_EQ(byLastUse[3].lifetime, 0);
    EXPECT_EQ(byLastUse[4].lifetime, 0);
    EXPECT_LT(byLastUse[3].id, byLastUse[4].id);
    // Names forward, without regard to case.
    EXPECT_EQ(
        namesOf(StatisticsReport::filtered(all, {}, Filter::all,
                                           {StatisticsReport::initialSort(Column::snippet)})),
        (QStringList{QStringLiteral("alpha"), QStringLiteral("Café Menu"), QStringLiteral("Gone snippet"),
                     QStringLiteral("Key only"), QStringLiteral("Untitled snippet")}));
}

TEST_F(StatisticsFixture, TilesCountDeletedPastesButNotDeletedSnippets) {
    // The tiles get the rows without the deleted snippet but also the usage store, which still has
    // its paste. The numbers of pastes come out higher than those rows alone would give.
    const QList<StatisticsReport::Tile> tiles =
        StatisticsReport::tiles(usage(), rows(false), scheduler.now());
    ASSERT_EQ(tiles.size(), 5);
    EXPECT_EQ(tiles[0].title, QStringLiteral("Last day"));
    EXPECT_EQ(tiles[0].value, 1);
    EXPECT_EQ(tiles[0].subtitle, QStringLiteral("1 paste · 1 snippet"));
    // Two café pastes and the deleted snippet's one make three, and those two are also the
    // snippets counted in the subtitle. Alpha is too old for this tile and the next.
    EXPECT_EQ(tiles[1].value, 3);
    EXPECT_EQ(tiles[1].subtitle, QStringLiteral("3 pastes · 2 snippets"));
    EXPECT_EQ(tiles[1].accessibleLabel, QStringLiteral("Last 7 days, 3 pastes · 2 snippets."));
    EXPECT_EQ(tiles[1].identifier(), QStringLiteral("statistics.tile.Last 7 days"));
    EXPECT_EQ(tiles[2].value, 3);
    EXPECT_EQ(tiles[3].title, QStringLiteral("Lifetime"));
    // Two pastes each for café and alpha and one for the deleted snippet.
    EXPECT_EQ(tiles[3].value, 5);
    EXPECT_EQ(tiles[3].subtitle, QStringLiteral("pastes · never goes down"));
    EXPECT_EQ(tiles[3].accessibleLabel, QStringLiteral("Lifetime, 5 pastes · never goes down."));
    // This tile looks at the library alone: café and alpha are used, out of the four snippets
    // still in it. The deleted one counts on neither side.
    EXPECT_EQ(tiles[4].value, 2);
    EXPECT_EQ(tiles[4].subtitle, QStringLiteral("2 of 4 in your library"));
}

TEST(StatisticsEmptyTest, AnEmptyLibraryShowsZerosAndBothEmptyTexts) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestLibrary library;
    // The view is built but not shown, so isVisible() would be false for each label. isHidden()
    // below tells the labels that were hidden on purpose from those that would appear with the
    // window.
    StatisticsView view(*library.store, library.store->usage(), library.scheduler);
    for (const StatisticsReport::Tile& tile : view.tiles())
        EXPECT_EQ(tile.value, 0);
    EXPECT_EQ(view.tiles()[4].subtitle, QStringLiteral("0 of 0 in your library"));
    EXPECT_EQ(view.tiles()[3].subtitle, QStringLiteral("pastes · never goes down"));
    EXPECT_TRUE(view.visibleRows().isEmpty());
    QStringList shown;
    for (QLabel* label : view.findChildren<QLabel*>())
        if (!label->isHidden())
            shown.append(label->text());
    EXPECT_TRUE(shown.contains(QStringLiteral("No snippets match.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("No pastes yet. Press a snippet's shortcut to get started.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Showing 0 of 0")));
}

TEST_F(StatisticsFixture, TheViewCountsFilteredRowsAgainstAllRowsAndGroupsDigits) {
    // The pastes are recorded before the view is built. Together with alpha's own two they make
    // 1234, and with the three others 1237, both long enough to need a thousands separator.
    for (int i = 0; i < 1232; ++i)
        usage().recordUse(alpha.id, alpha.label, scheduler.now() - 200 * day);
    StatisticsView view(*store, usage(), scheduler);
    EXPECT_EQ(view.tiles()[3].value, 1237);
    // Finds the label by how its text begins, and looks it up again on each call so that it reads
    // the current text.
    const auto countLine = [&view] {
        for (QLabel* label : view.findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Showing ")))
                return label->text();
        return QString();
    };
    EXPECT_EQ(countLine(), QStringLiteral("Showing 4 of 4"));
    view.setIncludeDeleted(true);
    view.setFilter(Filter::never);
    // The second number follows the toggle as well: the two unused rows are counted against five,
    // since deleted snippets are now included.
    EXPECT_EQ(countLine(), QStringLiteral("Showing 2 of 5"));
    view.setFilter(Filter::all);
    view.setSearch(QStringLiteral("ALPHA"));
    ASSERT_EQ(view.visibleRows().size(), 1);
    EXPECT_EQ(view.visibleRows()[0].lifetime, 1234);
    const QAbstractItemModel* table = view.findChild<QAbstractItemModel*>();
    ASSERT_NE(table, nullptr);
    // The separator is a comma because the fixture sets the default locale to US English.
    EXPECT_EQ(table->index(0, 4).data().toString(), QStringLiteral("1,234"));
    // A second click on a column turns its order around.
    view.setSearch({});
    // The deleted row is still included, yet it is at neither end: by name it lies between alpha
    // and the untitled snippet, whichever way the column is sorted.
    view.sortByColumn(Column::snippet);
    EXPECT_EQ(view.visibleRows().first().name, QStringLiteral("alpha"));
    view.sortByColumn(Column::snippet);
    EXPECT_EQ(view.visibleRows().first().name, QStringLiteral("Untitled snippet"));
}

// A click on a filter segment shows its rows, and the chosen segment reads as chosen, light and dark.
TEST_F(StatisticsFixture, TheChosenFilterReadsAsChosenInBothSchemes) {
    QApplication::setStyle(new DesktopStyle);
    StatisticsView view(*store, usage(), scheduler);
    view.resize(820, 640);
    view.show();
    // A map keeps its keys sorted, so the check below compares the labels alphabetically and not
    // in the order they have on screen. Another checkable button in the view would add a key and
    // fail it.
    QMap<QString, QPushButton*> segments;
    for (QPushButton* button : view.findChildren<QPushButton*>())
        if (button->isCheckable())
            segments.insert(button->text(), button);
    ASSERT_EQ(segments.keys(),
              (QStringList{QStringLiteral("All"), QStringLiteral("Never used"), QStringLiteral("Used")}));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QApplication::setPalette(dark ? darkDesktopPalette() : QApplication::style()->standardPalette());
        // "All" comes last so that each click chooses a segment that wasn't chosen before, in the
        // second scheme too, and so that the four rows checked at the end are unfiltered.
        for (const QString& chosen :
             {QStringLiteral("Used"), QStringLiteral("Never used"), QStringLiteral("All")}) {
            QTest::mouseClick(segments[chosen], Qt::LeftButton);
            ASSERT_TRUE(segments[chosen]->isChecked());
            for (QPushButton* segment : segments) {
                // The two limits lie far apart, 0.4 for the chosen segment and 0.05 for the
                // others, so small differences in text and borders don't decide the result.
                const double share = HighlightShare::of(*segment);
                if (segment == segments[chosen])
                    EXPECT_GT(share, 0.4) << chosen.toStdString();
                else
                    EXPECT_LT(share, 0.05)
                        << segment->text().toStdString() << " beside " << chosen.toStdString();
            }
        }
    }
    EXPECT_EQ(view.visibleRows().size(), 4);
    // The palette belongs to the application and not to this view, so it is put back for the tests
    // that follow.
    QApplication::setPalette(QApplication::style()->standardPalette());
}

TEST_F(StatisticsFixture, ADeletedSnippetsRowIsReadWithItsTag) {
    StatisticsView view(*store, usage(), scheduler);
    view.setIncludeDeleted(true);
    // "snippet" occurs in just two names, a deleted one and one in the library, so the tag can be
    // seen to appear on the first and not on the second.
    view.setSearch(QStringLiteral("snippet"));
    auto* table = view.findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    QStringList names;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->tableInterface(), nullptr);
    for (int row = 0; row < accessible->tableInterface()->rowCount(); ++row)
        names.append(accessible->tableInterface()->cellAt(row, 0)->text(QAccessible::Name));
    // Sorting makes the comparison independent of the table's own order.
    names.sort();
    EXPECT_EQ(names,
              QStringList({QStringLiteral("Gone snippet, deleted"), QStringLiteral("Untitled snippet")}));
}

TEST_F(StatisticsFixture, TheColumnsAreSortedFromTheKeyboard) {
    StatisticsView view(*store, usage(), scheduler);
    view.show();
    view.activateWindow();
    // Keyboard focus works only in the active window, and the window system activates it some time
    // after the request.
    ASSERT_TRUE(waitUntil([&view] { return QApplication::activeWindow() == &view; }));
    auto* table = view.findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    QHeaderView* header = table->horizontalHeader();
    const int lifetime = static_cast<int>(StatisticsReport::Column::lifetime);
    ASSERT_EQ(header->sortIndicatorSection(), lifetime);

    // Tab reaches the headers.
    bool reached = false;
    // The number of steps is limited because Tab goes round in a circle and would loop forever if
    // the header couldn't take focus. Each press goes to the widget that has the focus by then, or
    // to the view while none has it.
    for (int step = 0; step < 20 && !reached; ++step) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
        reached = QApplication::focusWidget() == header;
    }
    ASSERT_TRUE(reached);
    // Left stops at the first column; Right moves on; Space and Return do what clicks do.
    QTest::keyClick(header, Qt::Key_Left);
    // From column 0, Left stays put and Right leads to column 1. Had Left gone round to the last
    // column, Right would have come back to 0 and the check for 1 would fail.
    QTest::keyClick(header, Qt::Key_Right);
    QTest::keyClick(header, Qt::Key_Space);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    // The first direction is remembered and not assumed; what counts is that Return on the same
    // column reverses it.
    const Qt::SortOrder first = header->sortIndicatorOrder();
    QTest::keyClick(header, Qt::Key_Return);
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_NE(header->sortIndicatorOrder(), first);
    QTest::keyClick(header, Qt::Key_Left);
    QTest::keyClick(header, Qt::Key_Space);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    // Names start in forward order, so alpha is on top; this shows that the rows moved and not
    // just the arrow in the header.
    const QModelIndex top = table->model()->index(0, 0);
    EXPECT_EQ(top.data().toString(), QStringLiteral("alpha"));
}

// A screen reader's Press on a column header sorts by that column, as a click does, and the sorted
// column's header says which way it sorts.
TEST_F(StatisticsFixture, AReadersPressOnAColumnHeaderSortsByItAndTheHeaderSaysHow) {
    AccessibleTableHeaderCell::install();
    StatisticsView view(*store, usage(), scheduler);
    view.show();
    auto* table = view.findChild<QTableView*>();
    ASSERT_NE(table, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(accessible, nullptr);
    // Found anew each time: a new order makes the table's children anew.
    const auto header = [accessible](const QString& name) -> QAccessibleInterface* {
        // Looks for both role and name, since cells and other children are in the same list. The
        // result is null if no such header exists.
        for (int index = 0; index < accessible->childCount(); ++index) {
            QAccessibleInterface* child = accessible->child(index);
            if (child != nullptr && child->role() == QAccessible::ColumnHeader &&
                child->text(QAccessible::Name) == name)
                return child;
        }
        return nullptr;
    };
    const auto descriptions = [&header] {
        QStringList read;
        for (const char* name : {"Snippet", "Lifetime", "Last used"}) {
            QAccessibleInterface* cell = header(QString::fromLatin1(name));
            // A header that can't be found is reported as "missing", which shows up in the
            // comparison instead of ending the run with a null pointer.
            read.append(cell != nullptr ? cell->text(QAccessible::Description) : QStringLiteral("missing"));
        }
        return read;
    };
    const QString ascending = QStringLiteral("Sorted ascending");
    const QString descending = QStringLiteral("Sorted descending");
    // To begin with the table is sorted by lifetime, largest first, and only that header has a
    // description.
    EXPECT_EQ(descriptions(), (QStringList{QString(), descending, QString()}));

    // The presses build on each other and must stay in this order: the second reverses the first,
    // and the third moves to another column, whose own first direction is most recent first. The
    // flag in the sort key is true for descending order.
    const struct {
        const char* pressed;
        StatisticsReport::SortKey sort;
        QString topRow;
        QStringList descriptions;
    } presses[] = {
        {"Snippet", {Column::snippet, false}, QStringLiteral("alpha"), {ascending, QString(), QString()}},
        {"Snippet",
         {Column::snippet, true},
         QStringLiteral("Untitled snippet"),
         {descending, QString(), QString()}},
        {"Last used",
         {Column::lastUsed, true},
         QStringLiteral("Café Menu"),
         {QString(), QString(), descending}},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.pressed);
        QAccessibleInterface* cell = header(QString::fromLatin1(press.pressed));
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->actionInterface(), nullptr);
        ASSERT_TRUE(
            cell->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        const StatisticsReport::SortKey before = view.sort().first();
        cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Waits for the order to change, as the press may take effect only later. This works
        // because each press in the list leads to a sort key different from the one before it.
        ASSERT_TRUE(waitUntil([&] { return !(view.sort().first() == before); }));
        EXPECT_TRUE(view.sort().first() == press.sort);
        EXPECT_EQ(table->model()->index(0, 0).data().toString(), press.topRow);
        EXPECT_EQ(descriptions(), press.descriptions);
    }
}

// Every usage write fails with the same sentence.
class FailingWrites : public UsageWriteQueue {
public:
    // Reports the failure before it returns, on the calling thread, and drops the write. A store
    // using this queue must therefore cope with a completion that runs inside its own call.
    void writeLater(Write, Completion completion) override { completion(message); }
    std::optional<QString> writeNow(Write) override { return message; }
    const QString message = QStringLiteral("The disk is full.");
};

TEST(StatisticsSaveErrorTest, AFailedSaveShowsTheBannerWithTheStoresSentence) {
    TestLibrary library;
    // A second usage store beside the library's own, with a file of its own and the failing queue.
    // The view takes its snippets from the library but its usage and save errors from this store.
    UsageStore usage(library.pathOf(QStringLiteral("other-usage.json")), library.scheduler, library.files, {},
                     std::make_unique<FailingWrites>());
    StatisticsView view(*library.store, usage, library.scheduler);
    auto* marker = view.findChild<BrandMarker*>(QStringLiteral("statistics.saveError"));
    ASSERT_NE(marker, nullptr);
    // The banner has no name to look for, so it is reached as the parent of its named marker.
    auto* banner = static_cast<QWidget*>(marker->parent());
    // isVisibleTo() asks whether the banner would be seen if the view were shown, which it isn't
    // in this test.
    EXPECT_FALSE(banner->isVisibleTo(&view));
    usage.recordUse(QUuid::createUuid(), QStringLiteral("Anything"));
    // Saving follows the scheduler's clock; after five seconds the write has been tried and has
    // failed.
    library.scheduler.advance(5);
    ASSERT_TRUE(usage.saveError().has_value());
    EXPECT_TRUE(banner->isVisibleTo(&view));
    QStringList texts;
    for (QLabel* label : banner->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Statistics couldn't be saved: The disk is full.")));
}

TEST_F(StatisticsFixture, TheRefreshRunsEveryMinuteAndPrunesOnceWhenTheDayChanges) {
    // Ninety seconds before midnight UTC.
    const double midnight = std::ceil(scheduler.now() / day) * day;
    // The clock is set before the view is built, so the day that the view starts on is the old
    // one.
    scheduler.setWallTime(midnight - 90);
    StatisticsView view(*store, usage(), scheduler);
    int prunes = 0;
    view.pruneUsage = [&prunes] { ++prunes; };
    // This brings the time to 30 seconds before midnight, and the next step to 30 seconds after,
    // where the day differs for the first time. Two further minutes stay within the new day and
    // must not prune again.
    scheduler.advance(60);
    EXPECT_EQ(prunes, 0);
    scheduler.advance(60);
    EXPECT_EQ(prunes, 1);
    scheduler.advance(60);
    scheduler.advance(60);
    EXPECT_EQ(prunes, 1);
    // The new day's counts are shown: the café paste of "today" is now yesterday's.
    EXPECT_EQ(view.tiles()[0].value, 0);
}

TEST_F(StatisticsFixture, TheMinuteRefreshFollowsAChangeOfTimeZoneWithinTheSameDay) {
    // Noon UTC, and a paste half an hour before midnight: yesterday in UTC, today two hours east.
    const double noon = std::floor(scheduler.now() / day) * day + day / 2;
    // At noon the date is the same in UTC and two hours east, so the view can't take the change of
    // zone for a change of day.
    scheduler.setWallTime(noon);
    QTimeZone zone = QTimeZone::utc();
    // The lambda holds a reference to zone, so assigning a new value later changes what the store
    // is told. The variable is declared first because it has to outlive the store.
    UsageStore zoned(pathOf(QStringLiteral("zoned-usage.json")), scheduler, files, [&zone] { return zone; });
    // That is 23:30 the day before in UTC, and 01:30 on the current day at two hours east.
    zoned.recordUse(cafe.id, cafe.label, noon - day / 2 - 1800);
    StatisticsView view(*store, zoned, scheduler);
    const auto lastUsedOfCafe = [&view] {
        for (const StatisticsReport::Row& row : view.visibleRows()) {
            if (row.name == QStringLiteral("Café Menu"))
                return row.lastUsed;
        }
        return QString();
    };
    EXPECT_EQ(lastUsedOfCafe(), QStringLiteral("yesterday"));
    // A refresh with the zone unchanged comes first, to show that the later "today" is due to the
    // zone and not to the passing minute.
    scheduler.advance(StatisticsView::refreshInterval);
    EXPECT_EQ(lastUsedOfCafe(), QStringLiteral("yesterday"));
    zone = QTimeZone(2 * 3600);
    scheduler.advance(StatisticsView::refreshInterval);
    EXPECT_EQ(lastUsedOfCafe(), QStringLiteral("today"));
}

} // namespace
