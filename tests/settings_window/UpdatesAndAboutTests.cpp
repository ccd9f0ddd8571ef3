/*
 * Tests how the Updates and About panes present the updater and the build. A fake checker stands
 * behind the rig's AppUpdater: controls write through to it, and changes made on the fake itself
 * reach the panes after refresh(). Tests without installUpdater() cover a build with no updater.
 * Text built from dates, intervals, addresses and version data is mostly checked through static
 * functions with tables of cases, and links are caught by replacing openURL.
 */
#include "controls/BuildInfo.h"
#include "controls/CopyrightLine.h"
#include "controls/LinkButton.h"
#include "controls/MakerLinks.h"
#include "settings_window/AboutBrandBlock.h"
#include "settings_window/AboutPane.h"
#include "settings_window/UpdatesView.h"
#include "tests/settings_window/SettingsRig.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class UpdatesAndAboutTest : public testing::Test, protected SettingsRig {
protected:
    // The default locale belongs to the whole process. It is set before the test body builds any
    // view and put back to C afterwards, so other tests do not inherit it.
    UpdatesAndAboutTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~UpdatesAndAboutTest() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(UpdatesAndAboutTest, TheStatusLineSaysWhenTheLastCheckWasAndHowTheNextOnesCome) {
    // 2026-03-04 17:05 UTC, the time zone of the test.
    const double dated = 794336700;
    const QString datedText = QStringLiteral("Last checked Mar 4, 2026, 5:05 PM");
    struct Case {
        std::optional<double> lastCheck;
        bool automatic;
        double interval;
        QString detail;
    };
    // 43200 is 12 hours, 86400 a day and 604800 a week. 3600 is none of the offered intervals and
    // is worded as every day. With automatic checks off the interval plays no part in the text.
    const Case cases[] = {
        {std::nullopt, true, 86400, "Never checked. Checks automatically every day."},
        {std::nullopt, true, 43200, "Never checked. Checks automatically every 12 hours."},
        {std::nullopt, true, 604800, "Never checked. Checks automatically every week."},
        {std::nullopt, true, 3600, "Never checked. Checks automatically every day."},
        {std::nullopt, false, 43200, "Never checked. Automatic checks are off."},
        {std::nullopt, false, 3600, "Never checked. Automatic checks are off."},
        {dated, true, 86400, datedText + ". Checks automatically every day."},
        {dated, true, 43200, datedText + ". Checks automatically every 12 hours."},
        {dated, true, 604800, datedText + ". Checks automatically every week."},
        {dated, true, 3600, datedText + ". Checks automatically every day."},
        {dated, false, 604800, datedText + ". Automatic checks are off."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.detail.toStdString());
        // Called without a view, so all the wordings can be tested with no updater or window.
        const auto [title, detail] = UpdatesView::checkStatusLine(QStringLiteral("1.0"), testCase.lastCheck,
                                                                  testCase.automatic, testCase.interval);
        EXPECT_EQ(title, "Keyquill 1.0");
        EXPECT_EQ(detail, testCase.detail);
    }
}

TEST_F(UpdatesAndAboutTest, WithoutAnUpdaterTheUpdatesPaneOnlySaysUpdatesAreOff) {
    UpdatesView view(updater);
    view.show();
    // The pane holds both forms and shows one of them, so the test checks that the notice is
    // visible and the other form is not.
    EXPECT_TRUE(view.developmentNotice()->isVisible());
    EXPECT_FALSE(view.installedForm()->isVisible());
    // Collects the texts of all labels in the notice, so an extra line would fail the comparison
    // as surely as a missing one.
    QStringList texts;
    for (const QLabel* label : view.developmentNotice()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_EQ(texts, QStringList({"Keyquill " + appShortVersion() + " (" + appBuildNumber() + ").",
                                  "Updates are off in this build; Keyquill never updates itself, so install "
                                  "newer versions yourself."}));
}

TEST_F(UpdatesAndAboutTest,
       TheIntervalPickerFollowsAutomaticChecksAndShowsNothingForAnIntervalItDoesNotOffer) {
    // The reference is to the same fake the updater uses: the test reads from it what the pane
    // wrote, and changes it to play the framework.
    FakeUpdateChecker& framework = installUpdater();
    UpdatesView view(updater);
    view.show();
    ASSERT_TRUE(view.installedForm()->isVisible());
    QComboBox& picker = *view.intervalPicker();
    EXPECT_EQ(picker.currentText(), "Every day");
    EXPECT_TRUE(picker.isEnabled());

    // The first click turns checks off because they start on; the picker goes with them, since an
    // interval has no effect then.
    view.automaticToggle()->click();
    EXPECT_FALSE(framework.automaticallyChecksForUpdates());
    EXPECT_FALSE(picker.isEnabled());
    EXPECT_TRUE(view.statusDetail()->text().endsWith("Automatic checks are off."));
    view.automaticToggle()->click();
    EXPECT_TRUE(picker.isEnabled()) << "turning checks on enables the picker at once";

    picker.setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the user's choice is played by hand. Index 2 is
    // every week, 7 * 86400 = 604800 seconds.
    emit picker.activated(2);
    EXPECT_EQ(framework.updateCheckInterval(), 604800);
    EXPECT_EQ(view.statusTitle()->text(), "Keyquill " + appShortVersion());
    EXPECT_EQ(view.statusDetail()->text(), "Never checked. Checks automatically every week.");

    // Changed behind the updater's back, so the pane learns of it through refresh().
    framework.setUpdateCheckInterval(3600);
    updater.refresh();
    // The two places differ on purpose: the picker selects nothing for 3600, as it has no such
    // item, while the status line falls back to every day.
    EXPECT_EQ(picker.currentIndex(), -1);
    EXPECT_EQ(picker.currentText(), "");
    EXPECT_EQ(view.statusDetail()->text(), "Never checked. Checks automatically every day.");
}

TEST_F(UpdatesAndAboutTest, CheckNowAndCheckForUpdatesWaitUntilACheckCanRunAndBringTheProgramForward) {
    FakeUpdateChecker& framework = installUpdater();
    int activations = 0;
    // Replaces the step that brings the program to the front with a counter.
    updater.activateApplication = [&activations] { ++activations; };
    UpdatesView updates(updater);
    AboutPane about(updater, requests);
    EXPECT_EQ(updates.checkNowButton()->objectName(), "updates.check");
    EXPECT_EQ(updates.intervalPicker()->objectName(), "updates.interval");

    // While the framework cannot check, both buttons must be disabled; refresh() carries the new
    // state to both panes at once.
    framework.setCanCheck(false);
    updater.refresh();
    EXPECT_FALSE(updates.checkNowButton()->isEnabled());
    EXPECT_FALSE(about.checkForUpdatesButton()->isEnabled());

    framework.setCanCheck(true);
    updater.refresh();
    updates.checkNowButton()->click();
    about.checkForUpdatesButton()->click();
    // One check and one activation for each of the two clicks, so neither button starts a check
    // twice or leaves the program behind.
    EXPECT_EQ(framework.checks, 2);
    EXPECT_EQ(activations, 2);
}

TEST_F(UpdatesAndAboutTest, TheAboutPaneLinksOpensWhatsNewAndLeavesOutCheckingWithoutAnUpdater) {
    AboutPane about(updater, requests);
    about.show();
    // The rig starts without an updater, and the button is hidden in that case, not merely
    // disabled.
    EXPECT_FALSE(about.checkForUpdatesButton()->isVisible());
    EXPECT_EQ(about.whatsNewButton()->text(), "What's New in " + appShortVersion());
    EXPECT_EQ(about.copyrightLabel()->text(), copyrightLine(BuildInfo::mainBundleInfo()));
    about.whatsNewButton()->click();
    ASSERT_EQ(posted.size(), 1);
    // The pane opens nothing itself: it posts one request that names the window.
    EXPECT_EQ(posted[0], WindowRequests::Object(AppWindow(AppWindow::whatsNew)));

    QList<QUrl> opened;
    // Replaced before the clicks, so no browser or mail program starts and the addresses can be
    // examined.
    about.openURL = [&opened](const QUrl& url) { opened.append(url); };
    ASSERT_NE(about.privacyPolicyLink(), nullptr);
    ASSERT_NE(about.supportLink(), nullptr);
    EXPECT_TRUE(about.supportLink()->text().contains(BuildInfo::supportAddress()));
    about.privacyPolicyLink()->click();
    about.supportLink()->click();
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].scheme(), "https");
    EXPECT_EQ(opened[1], QUrl("mailto:" + BuildInfo::supportAddress()));
}

TEST_F(UpdatesAndAboutTest, EveryLinkOfTheAboutPaneIsOneTabStopThatReturnOpens) {
    AboutPane about(updater, requests);
    QList<QUrl> opened;
    about.openURL = [&opened](const QUrl& url) { opened.append(url); };
    about.show();
    about.activateWindow();
    // Key focus follows the active window, and focusWidget() may be null until there is one.
    ASSERT_TRUE(waitUntil([&about] { return QApplication::activeWindow() == &about; }));

    // Once round the Tab chain, Return on every stop that is not a button of the pane.
    about.whatsNewButton()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops;
    // The limit ends the test if the chain never comes back to the starting button; with the chain
    // intact the break is reached first.
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* stop = QApplication::focusWidget();
        // Back at the start, before Return is pressed, so What's New is not triggered and posted
        // can be expected to stay empty.
        if (stop == about.whatsNewButton())
            break;
        stops.append(stop);
        QTest::keyClick(stop, Qt::Key_Return);
    }
    // The order of this list does not matter, since the checks below count each address and do not
    // compare positions.
    const QList<QUrl> expected{*MakerLinks::privacyPolicyURL(), QUrl("mailto:" + BuildInfo::supportAddress()),
                               BuildInfo::makerSite()};
    // Each link once round, and nothing else opens anything.
    EXPECT_EQ(opened.size(), expected.size());
    // A stop met twice would mean that focus circles inside part of the pane, or that one link
    // takes two presses of Tab.
    for (QWidget* stop : stops)
        EXPECT_EQ(stops.count(stop), 1) << stop->metaObject()->className();
    for (const QUrl& url : expected)
        EXPECT_EQ(opened.count(url), 1) << url.toString().toStdString();
    // Return on the other stops must not have asked for a window either.
    EXPECT_TRUE(posted.isEmpty());
}

TEST(AboutPane, TheSupportLinkIsLeftOutForAnAddressThatMakesNoMail) {
    EXPECT_EQ(AboutPane::supportMailURL("support@ostrevane.com"), QUrl("mailto:support@ostrevane.com"));
    // Both an empty address and one without an @ give no URL at all, so the caller can leave the
    // link out instead of showing one that leads nowhere.
    EXPECT_EQ(AboutPane::supportMailURL(""), std::nullopt);
    EXPECT_EQ(AboutPane::supportMailURL("support"), std::nullopt);
}

TEST(AboutBrandBlock, TheVersionLineSaysUnknownForWhatTheBuildLacks) {
    struct Case {
        QVariantMap info;
        QString line;
    };
    // A missing value and one of the wrong type are treated alike: the build number 42 stored as a
    // number and not as the string "42" also reads Unknown. The two parts are judged separately,
    // so a missing build number leaves the version 1.0 in place.
    const Case cases[] = {
        {{{BuildInfo::shortVersionKey, "1.0"}, {BuildInfo::buildNumberKey, "42"}}, "Version 1.0 (42)"},
        {{{BuildInfo::shortVersionKey, "1.0"}}, "Version 1.0 (Unknown)"},
        {{{BuildInfo::shortVersionKey, "1.0"}, {BuildInfo::buildNumberKey, 42}}, "Version 1.0 (Unknown)"},
        {{}, "Version Unknown (Unknown)"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.line.toStdString());
        EXPECT_EQ(AboutBrandBlock::versionLine(testCase.info), testCase.line);
    }
}

} // namespace
