#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/ManualScheduler.h"
#include "tests/library/CrashGeneration.h"
#include "tests/library/QStringPrinting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// A harness process that saves in a loop, killed at a random moment.
class KilledHarness {
public:
    // Starts the harness and returns once it has reported its first saved generation.
    KilledHarness(const QString& library, qint64 firstGeneration) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe: " << std::strerror(errno);
            return;
        }
        m_output = ends[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        const QByteArray path = QFile::encodeName(library);
        const std::string generation = std::to_string(firstGeneration);
        char* arguments[] = {const_cast<char*>(STORE_CRASH_HARNESS), const_cast<char*>(path.constData()),
                             const_cast<char*>(generation.c_str()), nullptr};
        const int error = posix_spawn(&m_pid, STORE_CRASH_HARNESS, &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (error != 0) {
            m_pid = -1;
            ADD_FAILURE() << "spawn: " << std::strerror(error);
            return;
        }
        readReports(true);
    }

    ~KilledHarness() {
        if (m_pid > 0)
            killAndReap();
        if (m_output >= 0)
            ::close(m_output);
    }

    // Kills with SIGKILL after `delay` and collects every generation it reported as saved.
    void killAfter(std::chrono::microseconds delay) {
        const timespec pause{0, static_cast<long>(delay.count()) * 1000};
        ::nanosleep(&pause, nullptr);
        killAndReap();
        readReports(false);
    }

    std::optional<qint64> lastReported() const { return m_lastReported; }
    bool diedByItself() const { return m_diedByItself; }

private:
    void killAndReap() {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_diedByItself = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        m_pid = -1;
    }

    // Reads 8-byte reports: until the first one, or until the harness is gone and the pipe closed.
    void readReports(bool untilFirst) {
        for (;;) {
            char buffer[4096];
            const ssize_t count = ::read(m_output, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return;
            m_pending.append(buffer, count);
            while (m_pending.size() >= qsizetype(sizeof(qint64))) {
                qint64 generation = 0;
                std::memcpy(&generation, m_pending.constData(), sizeof generation);
                m_pending.remove(0, sizeof generation);
                m_lastReported = generation;
            }
            if (untilFirst && m_lastReported)
                return;
        }
    }

    pid_t m_pid = -1;
    int m_output = -1;
    QByteArray m_pending;
    std::optional<qint64> m_lastReported;
    bool m_diedByItself = false;
};

TEST(SnippetStoreCrashTest, AKilledSaveAlwaysLeavesAWholeGeneration) {
    constexpr int kills = 200;
    QTemporaryDir folder;
    const QString library = folder.filePath("snippets.json");
    std::mt19937 random(20250301);
    std::uniform_int_distribution<int> delay(0, 3000);
    qint64 nextGeneration = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        qint64 reported = 0;
        {
            KilledHarness harness(library, nextGeneration);
            ASSERT_TRUE(harness.lastReported()) << "the harness saved nothing";
            harness.killAfter(std::chrono::microseconds(delay(random)));
            ASSERT_FALSE(harness.diedByItself());
            reported = *harness.lastReported();
        }

        ManualScheduler scheduler;
        StatusCenter statusCenter([] { return true; }, scheduler);
        SnippetStore store(library, scheduler, statusCenter);
        ASSERT_FALSE(store.isReadOnly());
        ASSERT_EQ(statusCenter.lastError(), std::nullopt);
        const std::optional<qint64> loaded = CrashGeneration::generationOf(store.snippets());
        ASSERT_TRUE(loaded) << "not one whole generation: " << store.snippets().size() << " snippets";
        // The save that was under way when the kill came may or may not have reached the rename.
        ASSERT_TRUE(*loaded == reported || *loaded == reported + 1) << *loaded << " after " << reported;

        // The first run found no library, so it had nothing to back up.
        QFile backup(folder.filePath("snippets.json.bak"));
        if (kill > 0 || backup.exists()) {
            ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
            const std::optional<QList<Snippet>> backupSnippets =
                SnippetJSON::decodeArray(backup.readAll(), nullptr);
            ASSERT_TRUE(backupSnippets);
            ASSERT_TRUE(CrashGeneration::generationOf(*backupSnippets));
        }
        for (const QString& entry : QDir(folder.path()).entryList(QDir::Files))
            ASSERT_FALSE(entry.contains(".corrupt-")) << entry.toStdString();

        nextGeneration = reported + 2;
    }
}
} // namespace
