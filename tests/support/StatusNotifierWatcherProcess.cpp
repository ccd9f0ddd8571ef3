/*
 * Runs the given program with the bus address and the offscreen platform set in its environment
 * alone.
 */
#include "tests/support/StatusNotifierWatcherProcess.h"

StatusNotifierWatcherProcess::StatusNotifierWatcherProcess(const QByteArray& program,
                                                           const QByteArray& busAddress)
    : m_process({program}, {{"DBUS_SESSION_BUS_ADDRESS", busAddress}, {"QT_QPA_PLATFORM", "offscreen"}}) {}
