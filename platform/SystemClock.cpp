/*
 * Reads the POSIX clocks as seconds in a double, nanoseconds becoming the fraction.
 */
#include "platform/SystemClock.h"

#include <ctime>

namespace {
double secondsOf(clockid_t clock) {
    timespec value{};
    clock_gettime(clock, &value);
    return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_nsec) / 1e9;
}
} // namespace

double SystemClock::wallTime() {
    // Unix time 978307260 becomes 60.
    return secondsOf(CLOCK_REALTIME) - referenceDateOffset;
}

double SystemClock::uptime() {
    return secondsOf(CLOCK_MONOTONIC);
}
