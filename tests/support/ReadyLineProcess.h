#pragma once

#include <QByteArray>
#include <QList>
#include <sys/types.h>
#include <utility>

// A helper program the tests start themselves, before Qt if need be (so no QProcess). It dies with the test
// program, even when a crash skips the destructor, and says it is ready by writing one line to a pipe.
class ReadyLineProcess {
public:
    // `pipePlaceholder` in an argument stands for the number of the pipe's descriptor; when no argument names
    // it, the child's standard output is the pipe. `environment` is set in the child only.
    static inline const QByteArray pipePlaceholder = QByteArrayLiteral("{pipe}");

    ReadyLineProcess(QList<QByteArray> arguments,
                     const QList<std::pair<QByteArray, QByteArray>>& environment = {});
    ~ReadyLineProcess();
    ReadyLineProcess(const ReadyLineProcess&) = delete;
    ReadyLineProcess& operator=(const ReadyLineProcess&) = delete;

    // The line, without its newline; empty when none came within twenty seconds.
    const QByteArray& readyLine() const { return m_readyLine; }
    // Ends the program at once, the way a crash would, and waits until it is gone.
    void kill();

private:
    pid_t m_pid = -1;
    QByteArray m_readyLine;
};
