/*
 * Keeps tasks in a list and runs them inside advance(), by due time and then in the order they
 * were scheduled, with both clocks moved up to each task's due time before it runs.
 */
#include "tests/support/fakes/ManualScheduler.h"

#include <algorithm>

ScheduledTask ManualScheduler::after(double seconds, std::function<void()> action) {
    auto pending = std::make_shared<bool>(true);
    m_entries.push_back({m_uptime + std::max(0.0, seconds), m_nextSequence++, pending, std::move(action)});
    return ScheduledTask(pending);
}

void ManualScheduler::advance(double seconds) {
    const double target = m_uptime + std::max(0.0, seconds);
    for (;;) {
        // Repeated every round, because the action just run may have scheduled new tasks or turned
        // off the flag of a waiting one.
        std::erase_if(m_entries, [](const Entry& entry) { return !*entry.pending; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        if (next == m_entries.end() || next->due > target)
            break;
        // Moved out and erased before it runs, since an action that calls after() can reallocate
        // the vector.
        Entry entry = std::move(*next);
        m_entries.erase(next);
        m_wallTime += entry.due - m_uptime;
        m_uptime = entry.due;
        *entry.pending = false;
        entry.action();
    }
    m_wallTime += target - m_uptime;
    m_uptime = target;
}

int ManualScheduler::pendingCount() const {
    return static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& entry) { return *entry.pending; }));
}
