#pragma once

// The machine's clocks.
class SystemClock {
public:
    // Seconds since 2001-01-01 00:00 UTC.
    static double wallTime();
    // Seconds since boot on a monotonic clock.
    static double uptime();
    // Seconds between the Unix epoch and 2001-01-01 00:00 UTC.
    static constexpr double referenceDateOffset = 978307200.0;
};
