/*
 * Cancels by clearing a shared flag; a handle without one is not pending.
 */
#include "platform/ScheduledTask.h"

void ScheduledTask::cancel() {
    if (m_pending)
        *m_pending = false;
}

bool ScheduledTask::isPending() const {
    return m_pending && *m_pending;
}
