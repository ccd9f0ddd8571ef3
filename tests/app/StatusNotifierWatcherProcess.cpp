/*
 * Starts a helper program on a given bus and learns from its standard output, read through a pipe,
 * whether it is up. The constructor blocks until the child has written a line, closed its output
 * or used up the time limit, and only the exact line "ready" sets m_ready. The destructor ends the
 * child and reaps it.
 */
#include "tests/app/StatusNotifierWatcherProcess.h"

#include <QDeadlineTimer>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int startupMilliseconds = 20000;
}

StatusNotifierWatcherProcess::StatusNotifierWatcherProcess(const QByteArray& program,
                                                           const QByteArray& busAddress) {
    int descriptors[2];
    if (pipe2(descriptors, O_CLOEXEC) != 0)
        return;
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // It dies with the test program, even when a crash skips the destructor.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before the prctl call sends no signal any more; the changed parent id
        // reveals it.
        if (getppid() != parent)
            _exit(1);
        dup2(descriptors[1], STDOUT_FILENO);
        setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.constData(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(program.constData(), program.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without this copy of the write end, a child that exits early gives end of file below instead
    // of a 20 second wait.
    close(descriptors[1]);
    if (m_pid < 0) {
        close(descriptors[0]);
        return;
    }
    QByteArray said;
    const QDeadlineTimer deadline(startupMilliseconds);
    while (!said.endsWith('\n') && !deadline.hasExpired()) {
        pollfd ready{descriptors[0], POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(deadline.remainingTime())) <= 0)
            continue;
        char buffer[16];
        const ssize_t count = read(descriptors[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        said.append(buffer, count);
    }
    close(descriptors[0]);
    m_ready = said == "ready\n";
}

StatusNotifierWatcherProcess::~StatusNotifierWatcherProcess() {
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}
