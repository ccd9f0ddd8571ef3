/*
 * Tests the settings window as a whole: the model that holds the selected pane, the sidebar that
 * changes it, and the title and content that follow. Window kinds are turned into panes by the
 * model, while requests for other windows go out through the rig's WindowRequests and are read
 * back from its posted list. The later tests check geometry, the minimum size and the way Escape
 * is shared between a recorder and the window.
 */
#include "controls/RecorderField.h"
#include "settings_window/OneWindowModel.h"
#include "settings_window/OneWindowView.h"
#include "settings_window/PreferencesButton.h"
#include "settings_window/PreferencesView.h"
#include "settings_window/SettingsSidebar.h"
#include "tests/settings_window/SettingsRig.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SettingsWindowTest : public testing::Test, protected SettingsRig {
protected:
    // Gives the view the fixture's own objects, so a test can set the pane before building the
    // window and read the model or the posted requests after a click.
    OneWindowView::Services services() {
        return {model, *store, preferences, updater, requests, hotKeys, windows, alerts};
    }
};

TEST(OneWindowModel, EachWindowKindSelectsItsPaneAndTheOthersLeaveItAlone) {
    struct Case {
        AppWindow::Kind kind;
        std::optional<SettingsPane::Kind> pane;
    };
    // An empty pane means that this window kind has no place in settings and must not move the
    // selection.
    const Case cases[] = {
        {AppWindow::help, SettingsPane::help},
        {AppWindow::statistics, SettingsPane::statistics},
        {AppWindow::preferences, SettingsPane::general},
        {AppWindow::about, SettingsPane::about},
        {AppWindow::snippets, std::nullopt},
        {AppWindow::welcome, std::nullopt},
        {AppWindow::whatsNew, std::nullopt},
    };
    for (const Case& testCase : cases) {
        // Tries each kind from every pane. From a single starting pane, a kind that wrongly
        // selected that same pane would go unnoticed.
        for (SettingsPane::Kind before : SettingsPane::allCases) {
            SCOPED_TRACE(
                (AppWindow(testCase.kind).sceneIdentifier() + " from " + SettingsPane(before).rawValue())
                    .toStdString());
            OneWindowModel model;
            model.setSelectedPane(before);
            model.select(testCase.kind);
            // With help the result is help wherever it began; with snippets value_or falls back to
            // the start, so beginning at about must end at about.
            EXPECT_EQ(SettingsPane::Kind(model.selectedPane()), testCase.pane.value_or(before));
        }
    }
}

TEST_F(SettingsWindowTest, TheSnippetsRowPostsOneRequestAndKeepsThePane) {
    model.setSelectedPane(SettingsPane::pasting);
    OneWindowView view(services());
    view.sidebar()->snippetsRow()->click();

    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0], WindowRequests::Object(AppWindow(AppWindow::snippets)));
    EXPECT_EQ(SettingsPane::Kind(model.selectedPane()), SettingsPane::pasting);
    // The row opens another window and is not a pane, so it must not be able to look selected.
    EXPECT_FALSE(view.sidebar()->snippetsRow()->isCheckable());
    EXPECT_EQ(view.sidebar()->snippetsRow()->objectName(), "settings.snippets");
    EXPECT_EQ(view.sidebar()->snippetsRow()->accessibleDescription(), "Opens the Snippets window");
}

TEST_F(SettingsWindowTest, TheSidebarSelectsPanesAndCannotBeLeftWithoutOne) {
    OneWindowView view(services());
    SettingsSidebar& sidebar = *view.sidebar();
    EXPECT_EQ(sidebar.width(), SettingsSidebar::sidebarWidth);
    EXPECT_EQ(sidebar.accessibleName(), "Keyquill settings");
    // Nothing has chosen a pane yet, so this is also the check that the window opens at General.
    EXPECT_EQ(view.title()->text(), "General");

    sidebar.paneRow(SettingsPane::about)->click();
    EXPECT_EQ(SettingsPane::Kind(model.selectedPane()), SettingsPane::about);
    EXPECT_EQ(view.title()->text(), "About");

    // Pressing the selected row again keeps it selected.
    sidebar.paneRow(SettingsPane::about)->click();
    // A plain checkable button would switch itself off on the second click and leave the sidebar
    // with no selection.
    EXPECT_TRUE(sidebar.paneRow(SettingsPane::about)->isChecked());
    EXPECT_EQ(SettingsPane::Kind(model.selectedPane()), SettingsPane::about);

    // The router's choice shows in the sidebar and the detail.
    model.select(AppWindow::preferences);
    // Here the model changes first and the sidebar follows, the opposite direction to the clicks
    // above.
    EXPECT_TRUE(sidebar.paneRow(SettingsPane::general)->isChecked());
    EXPECT_NE(qobject_cast<PreferencesView*>(view.content()), nullptr);
    for (SettingsPane::Kind kind : SettingsPane::allCases)
        EXPECT_EQ(sidebar.paneRow(kind)->objectName(), "settings.pane." + SettingsPane(kind).rawValue());
}

TEST_F(SettingsWindowTest, OneGapSetsStatisticsHelpAndAboutApartAndScreenReadersNeverMeetIt) {
    OneWindowView view(services());
    // Rows have their real positions only after the window has been sized and shown.
    view.resize(OneWindowView::minimumFrame);
    view.show();
    SettingsSidebar& sidebar = *view.sidebar();
    QList<int> gaps;
    for (int index = 1; index < int(SettingsPane::allCases.size()); ++index) {
        const QRect above = sidebar.paneRow(SettingsPane::allCases[index - 1])->geometry();
        const QRect row = sidebar.paneRow(SettingsPane::allCases[index])->geometry();
        // QRect::bottom() is the last pixel inside the rectangle, hence the - 1. A row from 0 with
        // height 30 has bottom 29; if the next row starts at 36, the gap is 36 - 29 - 1 = 6.
        gaps.append(row.top() - above.bottom() - 1);
    }
    const int spacing = sidebar.layout()->spacing();
    // Box layouts put no spacing of their own beside a spacer.
    const QList<int> expected{spacing, spacing, spacing, spacing + SettingsSidebar::paneGap,
                              spacing, spacing};
    // Six gaps lie between seven panes, and the wider one is the fourth, between the fourth and
    // fifth rows.
    EXPECT_EQ(gaps, expected);
    // Every child of the sidebar is a row: the gap is no widget.
    EXPECT_EQ(sidebar.findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly).size(), 8);
}

TEST_F(SettingsWindowTest, TheWindowIsNeverLaidOutSmallerThanItsMinimum) {
    OneWindowView view(services());
    EXPECT_EQ(view.minimumSize(), QSize(860, 528));
    EXPECT_GE(view.minimumSizeHint().width(), 0);
    // Asks for less than the minimum in both directions; Qt raises the size to 860 by 528.
    view.resize(400, 300);
    EXPECT_EQ(view.size(), QSize(860, 528));
}

TEST_F(SettingsWindowTest, ThePreferencesButtonAsksForTheSettingsWindowAtGeneral) {
    PreferencesButton button(requests);
    EXPECT_EQ(button.text(), "Settings…");
    button.click();
    ASSERT_EQ(posted.size(), 1);
    // The request is a plain name here, while the snippets row posts an AppWindow.
    EXPECT_EQ(posted[0], WindowRequests::Object(QStringLiteral("preferences")));
}

TEST_F(SettingsWindowTest, EscapeClosesTheWindowUnlessItEndsARecording) {
    model.setSelectedPane(SettingsPane::shortcuts);
    OneWindowView view(services());
    view.show();
    view.activateWindow();
    // Focus and key handling depend on the window being active, which happens some time after the
    // request.
    ASSERT_TRUE(waitUntil([&view] { return QApplication::activeWindow() == &view; }));
    auto* recorder = view.content()->findChild<RecorderField*>();
    ASSERT_NE(recorder, nullptr);

    // Escape in a recording cancels it, and the window stays.
    QTest::mouseClick(recorder, Qt::LeftButton);
    ASSERT_TRUE(recorder->isRecording());
    // The recorder has to use up this key itself. If it passed the event on to its parents, the
    // same press would also close the window.
    QTest::keyClick(recorder, Qt::Key_Escape);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(view.isVisible());

    // From the sidebar, as from any other control, it closes the window.
    view.sidebar()->snippetsRow()->setFocus(Qt::TabFocusReason);
    // Sent to the row and not to the window, so the key has to find its way up from a child that
    // has no use for it.
    QTest::keyClick(view.sidebar()->snippetsRow(), Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
}

} // namespace
