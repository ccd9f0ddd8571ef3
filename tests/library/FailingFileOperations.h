#pragma once

#include "library/FileOperations.h"

#include <QString>
#include <map>
#include <mutex>
#include <vector>

// The real file operations, except those a test tells to fail: one operation with an error number,
// optionally only when one of its paths ends with a given suffix. Calls that go through are counted, from any
// thread.
class FailingFileOperations : public FileOperations {
public:
    enum class Operation {
        OpenForWriting,
        Synchronize,
        Close,
        WriteFile,
        ReadFile,
        CopyFile,
        Rename,
        Move,
        Remove,
        CreateDirectories,
        ListDirectory,
    };

    void fail(Operation operation, int error, const QString& pathSuffix = {});
    void clearFailures() { m_failures.clear(); }
    // Calls made (failed or not) whose paths include one ending with `pathSuffix`.
    int callCount(Operation operation, const QString& pathSuffix = {}) const;

    int openForWriting(const QString& path, int& descriptor) override;
    int synchronize(int descriptor) override;
    int close(int descriptor) override;
    int writeFile(const QString& path, const QByteArray& bytes) override;
    int readFile(const QString& path, QByteArray& bytes) override;
    int copyFile(const QString& from, const QString& to) override;
    int rename(const QString& from, const QString& to) override;
    int move(const QString& from, const QString& to) override;
    int remove(const QString& path) override;
    int createDirectories(const QString& path) override;
    int listDirectory(const QString& path, QStringList& names) override;

private:
    struct Failure {
        Operation operation;
        int error;
        QString pathSuffix;
    };
    struct Call {
        Operation operation;
        QString first;
        QString second;
    };
    // The error this call must fail with, or 0; records the call either way.
    int intercept(Operation operation, const QString& first, const QString& second = {});

    // The path a descriptor was opened with; `forget` drops it.
    QString openPath(int descriptor, bool forget);

    std::vector<Failure> m_failures;
    std::vector<Call> m_calls;
    std::map<int, QString> m_openPaths;
    // The stores write from their writer threads too.
    mutable std::mutex m_mutex;
};
