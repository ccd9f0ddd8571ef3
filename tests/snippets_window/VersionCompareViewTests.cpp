/*
 * Drives the version comparison view through its inputs and reads the result back from its parts:
 * picker, legend, title, restore button, caption and line list. A test builds an Inputs value,
 * changes the fields it cares about, and either passes it to setInputs or calls the static
 * comparison and savedCaption, which need no widget. Calling setInputs again on the same view
 * replaces what it showed, and several tests rely on that. Tests that measure rows or send keys
 * show the view first, since they depend on a real layout or on keyboard focus.
 */
#include "snippets_window/DiffLineModel.h"
#include "snippets_window/VersionCompareView.h"
#include "snippets_window/VersionComparisonPicker.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

VersionStore::Version version(qint64 number, const QString& text, double date = 0) {
    VersionStore::Version made;
    made.number = number;
    made.text = text;
    made.date = date;
    return made;
}

// `selected` is a version number counted from 1 and used as an index after subtracting 1, so only
// 1 to 3 are valid. The saved text equals version 3's text while the draft equals none of the
// three, so version 3 alone counts as already saved. Fixing the zone and locale keeps the captions
// the same on every machine.
VersionCompareView::Inputs threeVersions(qint64 selected, VersionCompareTarget target) {
    VersionCompareView::Inputs inputs;
    inputs.history = {version(1, QStringLiteral("one")), version(2, QStringLiteral("two")),
                      version(3, QStringLiteral("three"))};
    inputs.version = inputs.history[selected - 1];
    inputs.current = QStringLiteral("draft");
    inputs.savedText = QStringLiteral("three");
    inputs.target = target;
    inputs.zone = QTimeZone::utc();
    inputs.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return inputs;
}

// The expected values hold the target, the older text, the newer text and the newer side's name.
// Against the current text the selected version is the older side: version 2 gives "two" then
// "draft". Against an earlier version it becomes the newer side: version 3 with twoBack gives
// "one" then "three". When the history doesn't reach back far enough, the target itself turns into
// current as well as the texts.
TEST(VersionCompareViewTest, ChoosesTheTwoTextsAndFallsBackToTheCurrentText) {
    struct Case {
        const char* name;
        qint64 selected;
        VersionCompareTarget requested;
        VersionCompareView::Comparison expected;
    };
    const QString current = QStringLiteral("Current text");
    const std::vector<Case> cases = {
        {"current",
         2,
         VersionCompareTarget::current,
         {VersionCompareTarget::current, "two", "draft", current}},
        {"previous",
         3,
         VersionCompareTarget::previous,
         {VersionCompareTarget::previous, "two", "three", "Version 3"}},
        {"two back",
         3,
         VersionCompareTarget::twoBack,
         {VersionCompareTarget::twoBack, "one", "three", "Version 3"}},
        {"previous of the oldest",
         1,
         VersionCompareTarget::previous,
         {VersionCompareTarget::current, "one", "draft", current}},
        {"two back of the second",
         2,
         VersionCompareTarget::twoBack,
         {VersionCompareTarget::current, "two", "draft", current}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VersionCompareView::comparison(threeVersions(row.selected, row.requested)), row.expected);
    }
}

TEST(VersionCompareViewTest, ThePickerNamesTheOlderVersionsAndShowsTheComparisonReallyShown) {
    VersionCompareView view;
    view.setInputs(threeVersions(3, VersionCompareTarget::current));
    EXPECT_EQ(view.picker().segmentLabel(0), QStringLiteral("Current text"));
    EXPECT_EQ(view.picker().segmentLabel(1), QStringLiteral("Previous version (2)"));
    EXPECT_EQ(view.picker().segmentLabel(2), QStringLiteral("2 versions back (1)"));

    // Version 1 has nothing before it, so the number has to vanish from the label that read
    // "Previous version (2)" a moment ago. The request for previous is answered with current, and
    // both the picker and the legend must follow the comparison shown, not the one asked for.
    view.setInputs(threeVersions(1, VersionCompareTarget::previous));
    EXPECT_EQ(view.picker().segmentLabel(1), QStringLiteral("Previous version"));
    EXPECT_FALSE(view.picker().isSegmentEnabled(1));
    EXPECT_FALSE(view.picker().isSegmentEnabled(2));
    EXPECT_EQ(view.picker().selection(), VersionCompareTarget::current);
    EXPECT_EQ(view.legendAddedText(), QStringLiteral(" added in Current text"));

    // Version 3 makes the middle segment available again before it is clicked.
    view.setInputs(threeVersions(3, VersionCompareTarget::current));
    QSignalSpy requested(&view, &VersionCompareView::targetRequested);
    view.picker().clickSegment(1);
    // Stops the test here when no signal came, because front() on an empty spy is undefined.
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.front().front().value<VersionCompareTarget>(), VersionCompareTarget::previous);
}

// Version 3 holds "three", which is also the saved text, so restoring it would change nothing: the
// button is off and the tooltip gives the reason. Moving the same view to version 2 must clear
// both the suffix in the title and the tooltip.
TEST(VersionCompareViewTest, AVersionHoldingTheSavedTextCannotBeRestoredAndIsCalledCurrent) {
    VersionCompareView view;
    view.setInputs(threeVersions(3, VersionCompareTarget::previous));
    EXPECT_EQ(view.titleText(), QStringLiteral("Version 3 (Current)"));
    EXPECT_FALSE(view.restoreButton().isEnabled());
    EXPECT_EQ(view.restoreGroup().toolTip(), QStringLiteral("This version matches the saved text."));
    EXPECT_EQ(view.legendAddedText(), QStringLiteral(" added in Version 3"));

    view.setInputs(threeVersions(2, VersionCompareTarget::current));
    EXPECT_EQ(view.titleText(), QStringLiteral("Version 2"));
    EXPECT_EQ(view.restoreButton().text(), QStringLiteral("Restore Version 2"));
    EXPECT_TRUE(view.restoreButton().isEnabled());
    EXPECT_TRUE(view.restoreGroup().toolTip().isEmpty());

    // Version 2 was restorable just above, so the flag alone accounts for the button being off
    // now.
    VersionCompareView::Inputs disabled = threeVersions(2, VersionCompareTarget::current);
    disabled.editingDisabled = true;
    view.setInputs(disabled);
    EXPECT_FALSE(view.restoreButton().isEnabled());
}

TEST(VersionCompareViewTest, TheCaptionSaysTodayYesterdayOrTheDate) {
    // 2026-03-10 12:00 UTC, in seconds since 2001-01-01.
    const double noon = 794836800;
    struct Case {
        const char* name;
        double saved;
        QString beginning;
    };
    // Both the day wording and the year depend on `now`: 20 days before March 10 is February 18 of
    // the same year, so no year is shown, while 400 days before is February 3, 2025, which needs
    // one.
    const std::vector<Case> cases = {
        {"today", noon - 3600, QStringLiteral("Saved today at 11:00")},
        {"yesterday", noon - 86400, QStringLiteral("Saved yesterday at 12:00")},
        {"earlier this year", noon - 20 * 86400, QStringLiteral("Saved Feb 18 at 12:00")},
        {"last year", noon - 400 * 86400, QStringLiteral("Saved Feb 3, 2025 at 12:00")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        VersionCompareView::Inputs inputs = threeVersions(2, VersionCompareTarget::current);
        inputs.now = noon;
        // Only the selected version gets the date; its copy in the history keeps 0, so the caption
        // has to read the former. The ending checked below counts that version's text, "two".
        inputs.version.date = row.saved;
        const QString caption = VersionCompareView::savedCaption(inputs);
        EXPECT_TRUE(caption.startsWith(row.beginning)) << caption.toStdString();
        EXPECT_TRUE(caption.endsWith(QStringLiteral(" · 1 line · 3 characters"))) << caption.toStdString();
    }
}

TEST(VersionCompareViewTest, TheLineListEscapesNothingAndKeepsEmptyLinesTall) {
    VersionCompareView view;
    view.resize(700, 500);
    VersionCompareView::Inputs inputs = threeVersions(2, VersionCompareTarget::current);
    inputs.version.text = QStringLiteral("<b>bold</b>\n\nend");
    inputs.current = QStringLiteral("<b>bolder</b>\n\nend");
    view.setInputs(inputs);
    view.show();
    const DiffLineModel& lines = view.lines();
    // A changed line takes two rows, the removed text and then the added one. With the unchanged
    // empty line and "end" that makes four, and row 2 is the empty one.
    ASSERT_EQ(lines.rowCount(), 4);
    EXPECT_EQ(lines.data(lines.index(0), Qt::DisplayRole).toString(), QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(lines.data(lines.index(0), Qt::AccessibleTextRole).toString(),
              QStringLiteral("removed: <b>bold</b>"));
    EXPECT_EQ(lines.data(lines.index(1), Qt::AccessibleTextRole).toString(),
              QStringLiteral("added: <b>bolder</b>"));
    QListView& list = view.lineList();
    // The first row sets the standard height; the empty row has to match it even though it has no
    // text to give it height.
    const int textLine = list.visualRect(lines.index(0)).height();
    EXPECT_GT(textLine, 0);
    EXPECT_EQ(list.visualRect(lines.index(2)).height(), textLine);
    // The totals include line breaks: 11 + 2 + 3 = 16 characters before, 13 + 2 + 3 = 18 after.
    EXPECT_EQ(view.summaryText(), QStringLiteral("1 line removed, 1 added · 16 → 18 characters"));
}

TEST(VersionCompareViewTest, EscapeGoesBackToEditing) {
    VersionCompareView view;
    view.setInputs(threeVersions(2, VersionCompareTarget::current));
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.restoreButton().setFocus();
    QSignalSpy back(&view, &VersionCompareView::backRequested);
    // The key goes to the focused button rather than to the view, so Escape has to work from a
    // child widget too, and must report exactly once.
    QTest::keyClick(&view.restoreButton(), Qt::Key_Escape);
    EXPECT_EQ(back.size(), 1);
}

} // namespace

namespace {

TEST(VersionCompareViewTest, AWrappedLinesRowIsAsTallAsItsTextAtEveryWidth) {
    VersionCompareView view;
    view.resize(900, 500);
    VersionCompareView::Inputs inputs = threeVersions(2, VersionCompareTarget::current);
    // 64 characters repeated four times give 256, long enough to wrap, while "short" between the
    // two long lines stays a single-line row.
    const QString longLine =
        QStringLiteral("Thanks for the call today, here are the next steps we agreed on ").repeated(4);
    inputs.version.text = longLine + QStringLiteral("\nshort\n") + longLine;
    inputs.current = longLine + QStringLiteral(" and more\nshort\n") + longLine + QStringLiteral("!");
    view.setInputs(inputs);
    view.show();
    QListView& list = view.lineList();
    const DiffLineModel& lines = view.lines();
    QStyleOptionViewItem option;
    option.initFrom(&list);
    // The widths shrink and then grow, so heights kept from an earlier width would show up: rows
    // laid out at 900 are too low for the extra wrapping at 520.
    for (const int width : {900, 620, 520, 1000}) {
        SCOPED_TRACE(width);
        view.resize(width, 500);
        // A window system may apply a resize later, so the rows are measured only once the view
        // reports the new width.
        ASSERT_TRUE(waitUntil([&] { return view.width() == width; }));
        // The view's own layout settles on the next turns of the event loop.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        // Starting at -1 lets the first row begin at 0. After that, no row may start above the
        // bottom of the one before it, which would mean overlapping text.
        int previousBottom = -1;
        for (int row = 0; row < lines.rowCount(); ++row) {
            SCOPED_TRACE(row);
            const QRect shown = list.visualRect(lines.index(row));
            const int needed = list.itemDelegate()->sizeHint(option, lines.index(row)).height();
            EXPECT_GE(shown.height(), needed);
            EXPECT_GE(shown.top(), previousBottom);
            previousBottom = shown.bottom();
        }
    }
}

} // namespace
