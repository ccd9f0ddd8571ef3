#pragma once

#include <memory>

// A handle to work handed to a Scheduler. Cancelling voids the work; it never runs afterwards.
class ScheduledTask {
public:
    ScheduledTask() = default;
    explicit ScheduledTask(std::shared_ptr<bool> pending) : m_pending(std::move(pending)) {}

    void cancel();
    bool isPending() const;

private:
    std::shared_ptr<bool> m_pending;
};
