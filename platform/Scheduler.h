#pragma once

#include "platform/ScheduledTask.h"

#include <functional>

// Runs work later on the main thread. Services hold a Scheduler& so tests can drive time by hand.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual ScheduledTask after(double seconds, std::function<void()> action) = 0;
    // Seconds since 2001-01-01 00:00 UTC, the stored form of every date.
    virtual double now() const = 0;
    // Seconds on a clock that never jumps.
    virtual double uptime() const = 0;
};
