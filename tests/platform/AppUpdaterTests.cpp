/*
 * Runs AppUpdater against a fake update checker that stands in for the update framework. A test
 * changes the fake's state or emits its signals, lets the event loop deliver what is queued, and
 * then compares what the updater publishes with the counters the fake keeps. The cases cover
 * having no checker at all, starting once, swapping checkers, filtering intervals and gating
 * manual checks.
 */
#include "platform/AppUpdater.h"
#include "tests/support/fakes/FakeUpdateChecker.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class AppUpdaterTest : public testing::Test {
protected:
    // The factory hands out the fixture's own checker, so a test can play the framework's side and
    // read its counters through `checker` while the updater uses the same object.
    std::unique_ptr<AppUpdater> makeUpdater() {
        return std::make_unique<AppUpdater>([this] {
            ++checkersMade;
            return checker;
        });
    }

    std::shared_ptr<FakeUpdateChecker> checker = std::make_shared<FakeUpdateChecker>();
    int checkersMade = 0;
};

TEST_F(AppUpdaterTest, ABuildWithoutAFeedHasNoUpdater) {
    // With a null factory there is nothing to create a checker from, so each call below must do
    // nothing and each getter must fall back to its empty answer.
    AppUpdater updater(nullptr);
    updater.startOnce();
    updater.checkForUpdates();
    updater.setUpdateCheckInterval(86400);
    EXPECT_EQ(updater.updater(), nullptr);
    EXPECT_FALSE(updater.isInstalled());
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_EQ(updater.lastUpdateCheckDate(), std::nullopt);
    EXPECT_EQ(checkersMade, 0);
    EXPECT_EQ(checker->starts, 0);
    EXPECT_EQ(checker->checks, 0);
}

TEST_F(AppUpdaterTest, PublishesTheFrameworksStateButStartsItOnlyOnceWhenAsked) {
    const std::unique_ptr<AppUpdater> updater = makeUpdater();
    EXPECT_TRUE(updater->isInstalled());
    EXPECT_TRUE(updater->canCheckForUpdates());
    EXPECT_EQ(checker->starts, 0) << "the launch starts it, not its creation";

    updater->startOnce();
    updater->startOnce();
    EXPECT_EQ(checker->starts, 1);
    EXPECT_TRUE(updater->hasStarted());

    // The framework's changes arrive through the event loop.
    QSignalSpy canCheck(updater.get(), &AppUpdater::canCheckForUpdatesChanged);
    checker->setCanCheck(false);
    // Still the old value: this fails if the change is applied directly rather than queued.
    EXPECT_TRUE(updater->canCheckForUpdates());
    QCoreApplication::processEvents();
    EXPECT_FALSE(updater->canCheckForUpdates());
    EXPECT_EQ(canCheck.count(), 1);

    QSignalSpy changes(updater.get(), &AppUpdater::changed);
    checker->setLastCheck(800000000);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(updater->lastUpdateCheckDate(), 800000000);
}

TEST_F(AppUpdaterTest, AnotherUpdaterIsStartedOnceStartingWasAskedFor) {
    const std::unique_ptr<AppUpdater> updater = makeUpdater();
    updater->setUpdater(checker);
    updater->startOnce();
    ASSERT_EQ(checker->starts, 1);

    // The same object again is no new updater.
    updater->setUpdater(checker);
    EXPECT_EQ(checker->starts, 1);

    const auto replacement = std::make_shared<FakeUpdateChecker>();
    updater->setUpdater(replacement);
    // No second startOnce() is needed: the earlier request is remembered, and setUpdater() starts
    // the newcomer itself.
    EXPECT_EQ(replacement->starts, 1);
    EXPECT_TRUE(updater->hasStarted());

    updater->setUpdater(nullptr);
    EXPECT_FALSE(updater->isInstalled());
    EXPECT_FALSE(updater->canCheckForUpdates());
    EXPECT_FALSE(updater->hasStarted());
    // The remembered request outlives the spell without an updater, so the count goes from 1 to 2.
    updater->setUpdater(replacement);
    EXPECT_EQ(replacement->starts, 2) << "after none, the updater counts as a new one";
}

TEST_F(AppUpdaterTest, PassesOnlyTheOfferedIntervals) {
    const std::unique_ptr<AppUpdater> updater = makeUpdater();
    QSignalSpy changes(updater.get(), &AppUpdater::changed);
    // 86400.5 shows that the match is exact, without rounding to the offered 86400.
    for (const double ignored : {3600.0, 0.0, -86400.0, 86400.5, 1209600.0})
        updater->setUpdateCheckInterval(ignored);
    EXPECT_EQ(checker->intervalWrites, 0);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(updater->updateCheckInterval(), 86400);

    // 86400 is already in force, so it comes last: each step then differs from the one before and
    // gives three writes and three change signals.
    for (const double offered : {43200.0, 604800.0, 86400.0}) {
        updater->setUpdateCheckInterval(offered);
        EXPECT_EQ(updater->updateCheckInterval(), offered);
    }
    EXPECT_EQ(checker->intervalWrites, 3);
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(AppUpdaterTest, ChecksOnlyWhileTheFrameworkAllowsIt) {
    const std::unique_ptr<AppUpdater> updater = makeUpdater();
    int activations = 0;
    updater->activateApplication = [&] { ++activations; };
    checker->setCanCheck(false);
    // The updater must have received the new state before checkForUpdates() is called, or it would
    // decide on the old one.
    QCoreApplication::processEvents();
    updater->checkForUpdates();
    EXPECT_EQ(checker->checks, 0);
    // A refused check must not bring the application forward either.
    EXPECT_EQ(activations, 0);

    checker->setCanCheck(true);
    QCoreApplication::processEvents();
    updater->checkForUpdates();
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(checker->checks, 1);
}

TEST_F(AppUpdaterTest, AnUpdaterAboutToRelaunchSaysSo) {
    const std::unique_ptr<AppUpdater> updater = makeUpdater();
    QSignalSpy relaunching(updater.get(), &AppUpdater::willRelaunch);
    emit checker->willRelaunchApplication();
    // No event processing comes before this, so the signal has to be passed on synchronously.
    EXPECT_EQ(relaunching.count(), 1);
}

} // namespace
