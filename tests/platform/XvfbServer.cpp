/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The constructor waits
 * for a full line from the server or gives up, leaving the display empty; the destructor and
 * kill() both signal the child and reap it.
 */
#include "tests/platform/XvfbServer.h"

#include <QDeadlineTimer>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int startupMilliseconds = 20000;
}

XvfbServer::XvfbServer(const QStringList& extraArguments) {
    int descriptors[2];
    if (pipe2(descriptors, O_CLOEXEC) != 0)
        return;
    // Only the writing end goes to the server, which writes its display number there once it is ready.
    const int reading = descriptors[0];
    // The duplicate lacks the close-on-exec flag, so it survives execvp, and starting at 3 keeps
    // it clear of the standard streams.
    const int writing = fcntl(descriptors[1], F_DUPFD, 3);
    close(descriptors[1]);
    QList<QByteArray> arguments{
        "Xvfb", "-displayfd", QByteArray::number(writing), "-nolisten", "tcp", "-screen", "0", "1024x768x24"};
    for (const QString& extra : extraArguments)
        arguments.append(extra.toUtf8());
    // These pointers reach into the byte arrays, which must stay unchanged until execvp.
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // The server dies with the test program, even when a crash skips the destructor.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Catches a parent that died before the death signal was set.
        if (getppid() != parent)
            _exit(1);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    // With the parent's copy closed, a server that exits early ends the read with 0 instead of
    // using up the deadline.
    close(writing);
    if (m_pid < 0) {
        close(reading);
        return;
    }
    QByteArray number;
    const QDeadlineTimer deadline(startupMilliseconds);
    while (!number.endsWith('\n') && !deadline.hasExpired()) {
        pollfd ready{reading, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(deadline.remainingTime())) <= 0)
            continue;
        char buffer[16];
        const ssize_t count = read(reading, buffer, sizeof buffer);
        if (count <= 0)
            break;
        number.append(buffer, count);
    }
    close(reading);
    // The newline proves the number is complete: "99" and a newline give ":99".
    if (number.endsWith('\n'))
        m_display = ":" + number.trimmed();
}

XvfbServer::~XvfbServer() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
}

void XvfbServer::kill() {
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    // Keeps the destructor from signalling a process id that may have been reused.
    m_pid = -1;
}
