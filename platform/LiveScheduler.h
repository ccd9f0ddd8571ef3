#pragma once

#include "platform/Scheduler.h"

// The real clocks, with work riding the Qt event loop of the GUI thread. The composition root builds the
// one the program uses.
class LiveScheduler : public Scheduler {
public:
    ScheduledTask after(double seconds, std::function<void()> action) override;
    double now() const override;
    double uptime() const override;
};
