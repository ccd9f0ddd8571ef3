/*
 * Pins down the hand-driven scheduler, where time moves only when a test advances it. Work runs by
 * due time, ties run in the order they were scheduled, and cancelled work is dropped from the
 * pending count.
 */
#include "tests/support/fakes/ManualScheduler.h"

#include <gtest/gtest.h>

namespace {

TEST(ManualScheduler, RunsDueWorkInOrderAndMovesBothClocks) {
    ManualScheduler scheduler(500.0, 10.0);
    std::vector<std::pair<int, double>> ran;
    // Due at 10.3, past the end of the advance at 10.25, so this is the one task still pending.
    scheduler.after(0.3, [&] { ran.push_back({1, scheduler.uptime()}); });
    scheduler.after(0.1, [&] {
        ran.push_back({2, scheduler.uptime()});
        // Work scheduled while running joins the same advance when it falls due inside it.
        scheduler.after(0.1, [&] { ran.push_back({3, scheduler.uptime()}); });
    });
    scheduler.after(0.1, [&] { ran.push_back({4, scheduler.uptime()}); });
    // Tasks 2 and 4 run at 10.1; task 2 adds task 3, due at 10.2 and so still inside this advance.
    scheduler.advance(0.25);
    const std::vector<std::pair<int, double>> expected = {{2, 10.1}, {4, 10.1}, {3, 10.2}};
    // The loop below indexes both lists, so a length mismatch has to stop the test here.
    ASSERT_EQ(ran.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(ran[index].first, expected[index].first);
        EXPECT_DOUBLE_EQ(ran[index].second, expected[index].second);
    }
    EXPECT_DOUBLE_EQ(scheduler.uptime(), 10.25);
    EXPECT_DOUBLE_EQ(scheduler.now(), 500.25);
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

TEST(ManualScheduler, CancelledWorkNeverRuns) {
    ManualScheduler scheduler;
    bool ran = false;
    ScheduledTask task = scheduler.after(1, [&] { ran = true; });
    EXPECT_TRUE(task.isPending());
    task.cancel();
    EXPECT_FALSE(task.isPending());
    scheduler.advance(5);
    EXPECT_FALSE(ran);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(ManualScheduler, TaskIsNoLongerPendingOnceRun) {
    ManualScheduler scheduler;
    ScheduledTask task = scheduler.after(0, [] {});
    scheduler.runDue();
    EXPECT_FALSE(task.isPending());
}

} // namespace
