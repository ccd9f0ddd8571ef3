#pragma once

#include "platform/Scheduler.h"

#include <cstdint>
#include <map>
#include <memory>

class QSocketNotifier;

// The real clocks, with work riding the Qt event loop of the GUI thread. Delays run on a timerfd to the
// microsecond: Qt rounds every timer up to a whole millisecond, which the paste keystroke would wait on top
// of its delay. The composition root builds the one the program uses.
class LiveScheduler : public Scheduler {
public:
    LiveScheduler();
    ~LiveScheduler() override;
    LiveScheduler(const LiveScheduler&) = delete;
    LiveScheduler& operator=(const LiveScheduler&) = delete;

    ScheduledTask after(double seconds, std::function<void()> action) override;
    double now() const override;
    double uptime() const override;

private:
    struct Task {
        std::shared_ptr<bool> pending;
        std::function<void()> action;
    };

    void runDueTasks();
    void armTimer();

    // By deadline in nanoseconds of the monotonic clock; equal deadlines run in the order they were given.
    std::multimap<std::int64_t, Task> m_tasks;
    int m_timer = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
