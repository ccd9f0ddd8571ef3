#pragma once

#include "platform/Scheduler.h"

#include <cstdint>
#include <vector>

// A scheduler and clock that move only when a test says so.
class ManualScheduler : public Scheduler {
public:
    explicit ManualScheduler(double wallTime = 800000000.0, double uptime = 1000.0)
        : m_wallTime(wallTime), m_uptime(uptime) {}

    ScheduledTask after(double seconds, std::function<void()> action) override;
    double now() const override { return m_wallTime; }
    double uptime() const override { return m_uptime; }

    // Moves both clocks forward, running every task that falls due on the way, in order.
    void advance(double seconds);
    // Runs the tasks that are due now (those scheduled with no delay, for example).
    void runDue() { advance(0); }
    void setWallTime(double wallTime) { m_wallTime = wallTime; }
    int pendingCount() const;

private:
    struct Entry {
        double due;
        std::uint64_t sequence;
        std::shared_ptr<bool> pending;
        std::function<void()> action;
    };
    double m_wallTime;
    double m_uptime;
    std::uint64_t m_nextSequence = 0;
    std::vector<Entry> m_entries;
};
