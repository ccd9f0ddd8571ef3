/*
 * Forks a program with a pipe and reads from it until a newline, the end of the pipe or the
 * deadline. The constructor does all the waiting; afterwards a positive m_pid means a child that
 * kill() or the destructor must still signal and reap.
 */
#include "tests/support/ReadyLineProcess.h"

#include <QDeadlineTimer>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int startupMilliseconds = 60000;
}

ReadyLineProcess::ReadyLineProcess(QList<QByteArray> arguments,
                                   const QList<std::pair<QByteArray, QByteArray>>& environment) {
    int descriptors[2];
    if (pipe2(descriptors, O_CLOEXEC) != 0)
        return;
    // Only the writing end goes to the child; above the standard descriptors so that it survives the exec.
    const int reading = descriptors[0];
    // The duplicate lacks the close-on-exec flag that pipe2 set, so the exec'd program inherits
    // this end but not the reading one.
    const int writing = fcntl(descriptors[1], F_DUPFD, 3);
    close(descriptors[1]);
    bool namedInArguments = false;
    for (QByteArray& argument : arguments) {
        namedInArguments = namedInArguments || argument.contains(pipePlaceholder);
        // If the descriptor is 5, "--print-address={pipe}" becomes "--print-address=5".
        argument.replace(pipePlaceholder, QByteArray::number(writing));
    }
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come; a changed parent
        // id reveals that.
        if (getppid() != parent)
            _exit(1);
        if (!namedInArguments)
            dup2(writing, STDOUT_FILENO);
        for (const auto& [name, value] : environment)
            setenv(name.constData(), value.constData(), 1);
        execvp(argv[0], argv.data());
        // Reached only when the exec failed. _exit skips the exit handlers and buffers copied from
        // the parent.
        _exit(127);
    }
    // While the parent held this end open, read() could never report the end of the pipe, and a
    // child that died early would cost the full timeout.
    close(writing);
    if (m_pid < 0) {
        close(reading);
        return;
    }
    QByteArray said;
    const QDeadlineTimer deadline(startupMilliseconds);
    while (!said.endsWith('\n') && !deadline.hasExpired()) {
        pollfd ready{reading, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(deadline.remainingTime())) <= 0)
            continue;
        char buffer[256];
        const ssize_t count = read(reading, buffer, sizeof buffer);
        if (count <= 0)
            break;
        said.append(buffer, count);
    }
    close(reading);
    // A partial line does not count as ready and leaves m_readyLine empty.
    if (said.endsWith('\n'))
        m_readyLine = said.trimmed();
}

ReadyLineProcess::~ReadyLineProcess() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

void ReadyLineProcess::kill() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    // Keeps the destructor from signalling a process id that has been reaped and may belong to
    // another process by then.
    m_pid = -1;
}
