#include "platform/LiveScheduler.h"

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

TEST(LiveScheduler, ClocksCountFrom2001AndNeverGoBack) {
    const LiveScheduler scheduler;
    // 2024-01-01 is 725,846,400 s after the reference date; any machine running this is later.
    EXPECT_GT(scheduler.now(), 725846400.0);
    const double first = scheduler.uptime();
    EXPECT_GE(scheduler.uptime(), first);
}

} // namespace
