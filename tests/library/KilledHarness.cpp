/*
 * Spawns a child process with its standard output on a pipe and decodes what arrives into
 * fixed-size reports. Killing and reaping come before the last read, so that read drains the pipe
 * and meets its end. A process id or pipe end of -1 means there is nothing to kill or close.
 */
#include "tests/library/KilledHarness.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

KilledHarness::KilledHarness(const QStringList& arguments) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    m_output = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    std::vector<QByteArray> encoded;
    for (const QString& argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    // These pointers refer to the bytes held in the encoded list, which must be complete before
    // they are taken and must outlive the spawn.
    std::vector<char*> argv{const_cast<char*>(STORE_CRASH_HARNESS)};
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int error = posix_spawn(&m_pid, STORE_CRASH_HARNESS, &actions, nullptr, argv.data(), environ);
    // This side's write end is closed next as well: while it stayed open, the final read would
    // never see the end of the pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (error != 0) {
        m_pid = -1;
        ADD_FAILURE() << "spawn: " << std::strerror(error);
        return;
    }
    readReports(true);
}

KilledHarness::~KilledHarness() {
    if (m_pid > 0)
        killAndReap();
    if (m_output >= 0)
        ::close(m_output);
}

void KilledHarness::killAfter(std::chrono::microseconds delay) {
    // 1,500,000 microseconds become 1 second and 500,000,000 nanoseconds.
    const timespec pause{static_cast<time_t>(delay.count() / 1000000),
                         static_cast<long>(delay.count() % 1000000) * 1000};
    ::nanosleep(&pause, nullptr);
    killAndReap();
    readReports(false);
}

void KilledHarness::killAndReap() {
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child that ended earlier stays unreaped until the wait, so its status still tells its own
    // exit from the kill.
    m_diedByItself = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    m_pid = -1;
}

void KilledHarness::readReports(bool untilFirst) {
    for (;;) {
        char buffer[4096];
        const ssize_t count = ::read(m_output, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        m_pending.append(buffer, count);
        // A read may end inside a report: 12 bytes give one report and leave 4 pending for the
        // next read.
        while (m_pending.size() >= qsizetype(sizeof(qint64))) {
            qint64 report = 0;
            std::memcpy(&report, m_pending.constData(), sizeof report);
            m_pending.remove(0, sizeof report);
            m_lastReported = report;
        }
        if (untilFirst && m_lastReported)
            return;
    }
}
