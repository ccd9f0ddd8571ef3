#include "platform/LiveScheduler.h"

#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

TEST(LiveScheduler, RunsOnTheEventLoopUnlessCancelled) {
    LiveScheduler scheduler;
    std::vector<int> ran;
    ScheduledTask first = scheduler.after(0, [&] { ran.push_back(1); });
    ScheduledTask voided = scheduler.after(0, [&] { ran.push_back(2); });
    voided.cancel();
    EXPECT_TRUE(ran.empty()) << "work must wait for the event loop";
    EXPECT_TRUE(first.isPending());
    while (first.isPending())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST(LiveScheduler, RunsDelayedWorkByDeadlineUnlessCancelledOrTheSchedulerIsGone) {
    LiveScheduler scheduler;
    std::vector<int> ran;
    // Given first but due last: the later calls must run before it even when the machine is slow to make
    // them, so its delay is far longer than theirs.
    scheduler.after(0.2, [&] {
        ran.push_back(3);
        // Scheduled from a task as it runs.
        scheduler.after(0.001, [&] { ran.push_back(4); });
    });
    scheduler.after(0.001, [&] { ran.push_back(1); });
    ScheduledTask second = scheduler.after(0.002, [&] { ran.push_back(2); });
    ScheduledTask voided = scheduler.after(0.002, [&] { ran.push_back(-1); });
    voided.cancel();
    {
        LiveScheduler gone;
        gone.after(0.001, [&] { ran.push_back(-2); });
    }
    EXPECT_TRUE(second.isPending());
    ASSERT_TRUE(waitUntil([&] { return ran.size() >= 4; }));
    // Later than everything above; what was void has had its time by then.
    bool late = false;
    scheduler.after(0.01, [&] { late = true; });
    ASSERT_TRUE(waitUntil([&] { return late; }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(second.isPending());
}

TEST(LiveScheduler, ClocksCountFrom2001AndNeverGoBack) {
    const LiveScheduler scheduler;
    // 2024-01-01 is 725,846,400 s after the reference date; any machine running this is later.
    EXPECT_GT(scheduler.now(), 725846400.0);
    const double first = scheduler.uptime();
    EXPECT_GE(scheduler.uptime(), first);
}

} // namespace
