/*
 * Runs delayed work on the Qt event loop from a single timerfd set to the earliest deadline. A
 * delayed task goes into a map sorted by deadline, and the timer is set again only when the new
 * task comes first. Once the descriptor is readable, the notifier calls runDueTasks, which takes
 * out what is due, sets the timer for the rest and then runs the actions. Work without a delay, or
 * without a timerfd, goes through QTimer instead. Each task shares a pending flag with the
 * ScheduledTask handed back, and a lowered flag makes it skip its action.
 */
#include "platform/LiveScheduler.h"

#include "platform/SystemClock.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cmath>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace {

std::int64_t monotonicNanoseconds() {
    timespec value{};
    clock_gettime(CLOCK_MONOTONIC, &value);
    return std::int64_t(value.tv_sec) * 1'000'000'000 + value.tv_nsec;
}

} // namespace

LiveScheduler::LiveScheduler() : m_timer(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

LiveScheduler::~LiveScheduler() {
    // The notifier watches the descriptor, so it has to go before the descriptor is closed.
    m_notifier.reset();
    if (m_timer >= 0)
        close(m_timer);
}

ScheduledTask LiveScheduler::after(double seconds, std::function<void()> action) {
    auto pending = std::make_shared<bool>(true);
    // Written as a negation so that NaN, which fails every comparison, also counts as due now.
    if (!(seconds > 0) || m_timer < 0) {
        // Work due now takes the next turn of the loop.
        const int milliseconds = seconds > 0 ? static_cast<int>(std::ceil(seconds * 1000.0)) : 0;
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, QCoreApplication::instance(),
                           [pending, action = std::move(action)] {
                               if (!*pending)
                                   return;
                               *pending = false;
                               action();
                           });
        return ScheduledTask(pending);
    }
    if (!m_notifier) {
        m_notifier = std::make_unique<QSocketNotifier>(m_timer, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { runDueTasks(); });
    }
    const std::int64_t deadline = monotonicNanoseconds() + std::llround(seconds * 1e9);
    const bool earliest = m_tasks.empty() || deadline < m_tasks.begin()->first;
    // A voided task stays in the map until its deadline, when runDueTasks drops it.
    m_tasks.emplace(deadline, Task{pending, std::move(action)});
    if (earliest)
        armTimer();
    return ScheduledTask(pending);
}

void LiveScheduler::runDueTasks() {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t drained = read(m_timer, &expirations, sizeof expirations);
    // Taken out first: a task may schedule more work, or void work that is due with it.
    std::vector<Task> due;
    const std::int64_t now = monotonicNanoseconds();
    // The map is sorted, so the first later deadline ends the search: at 500, tasks for 300 and
    // 500 are taken and one for 700 stays.
    while (!m_tasks.empty() && m_tasks.begin()->first <= now) {
        due.push_back(std::move(m_tasks.begin()->second));
        m_tasks.erase(m_tasks.begin());
    }
    // Done before the actions run, so one that calls after finds the timer already matching the
    // map.
    armTimer();
    for (Task& task : due) {
        // Tested at each task's turn, so an earlier action can still void a later one of the same
        // batch.
        if (!*task.pending)
            continue;
        *task.pending = false;
        task.action();
    }
}

void LiveScheduler::armTimer() {
    // Left at zero when no task remains, which disarms the timer.
    itimerspec value{};
    if (!m_tasks.empty()) {
        // Never zero, which would disarm the timer: a deadline already past fires at once.
        const std::int64_t deadline = std::max<std::int64_t>(m_tasks.begin()->first, 1);
        value.it_value.tv_sec = deadline / 1'000'000'000;
        value.it_value.tv_nsec = deadline % 1'000'000'000;
    }
    timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &value, nullptr);
}

double LiveScheduler::now() const {
    return SystemClock::wallTime();
}

double LiveScheduler::uptime() const {
    return SystemClock::uptime();
}
