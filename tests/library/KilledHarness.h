#pragma once

#include <QByteArray>
#include <QStringList>
#include <chrono>
#include <optional>
#include <sys/types.h>

// A crash-harness process that saves in a loop and reports each finished save on standard output as
// 8 bytes in native order, killed with SIGKILL at a moment the test chooses.
class KilledHarness {
public:
    // Starts the harness with these arguments and returns once it has reported its first save.
    explicit KilledHarness(const QStringList& arguments);
    ~KilledHarness();
    KilledHarness(const KilledHarness&) = delete;
    KilledHarness& operator=(const KilledHarness&) = delete;

    // Kills after `delay` and collects every report it wrote before it died.
    void killAfter(std::chrono::microseconds delay);

    std::optional<qint64> lastReported() const { return m_lastReported; }
    // True when it ended before the kill, which means it gave up on an error.
    bool diedByItself() const { return m_diedByItself; }

private:
    void killAndReap();
    // Reads reports: until the first one, or until the harness is gone and the pipe closed.
    void readReports(bool untilFirst);

    pid_t m_pid = -1;
    int m_output = -1;
    QByteArray m_pending;
    std::optional<qint64> m_lastReported;
    bool m_diedByItself = false;
};
