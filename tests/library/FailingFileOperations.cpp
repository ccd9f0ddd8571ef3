/*
 * Passes each file operation through one interception step, which logs the call and looks for a
 * matching injected failure before the base class does the real work. A match returns its error
 * without the real operation, except for close, which still closes. Calls that take a descriptor
 * carry no path, so the path given at opening is remembered by descriptor and looked up for the
 * log and the match. The mutex is held only for this bookkeeping, not during the real operation.
 */
#include "tests/library/FailingFileOperations.h"

#include <algorithm>

namespace {
// Either path is enough, so a rename can be picked by its source or its target. "a.json" matches
// "/x/a.json" but not "/x/a.json.tmp".
bool matches(const QString& suffix, const QString& first, const QString& second) {
    return suffix.isEmpty() || first.endsWith(suffix) || (!second.isEmpty() && second.endsWith(suffix));
}
} // namespace

void FailingFileOperations::fail(Operation operation, int error, const QString& pathSuffix) {
    const std::lock_guard lock(m_mutex);
    // A failure is not used up by a match: it hits every later matching call until the failures
    // are cleared.
    m_failures.push_back({operation, error, pathSuffix});
}

int FailingFileOperations::callCount(Operation operation, const QString& pathSuffix) const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& call) {
        return call.operation == operation && matches(pathSuffix, call.first, call.second);
    }));
}

QString FailingFileOperations::openPath(int descriptor, bool forget) {
    const std::lock_guard lock(m_mutex);
    // An unknown descriptor yields an empty path, which only a failure with an empty suffix can
    // match.
    const QString path = m_openPaths[descriptor];
    if (forget)
        m_openPaths.erase(descriptor);
    return path;
}

int FailingFileOperations::intercept(Operation operation, const QString& first, const QString& second) {
    const std::lock_guard lock(m_mutex);
    m_calls.push_back({operation, first, second});
    // The first match in the order of adding wins, so a general failure added early hides a
    // narrower one for the same operation added later.
    for (const Failure& failure : m_failures) {
        if (failure.operation == operation && matches(failure.pathSuffix, first, second))
            return failure.error;
    }
    return 0;
}

int FailingFileOperations::openForWriting(const QString& path, int& descriptor) {
    if (const int error = intercept(Operation::OpenForWriting, path))
        return error;
    const int error = FileOperations::openForWriting(path, descriptor);
    if (error == 0) {
        const std::lock_guard lock(m_mutex);
        m_openPaths[descriptor] = path;
    }
    return error;
}

int FailingFileOperations::synchronize(int descriptor) {
    // The path lookup has released the mutex before the interception locks it again; the mutex is
    // not recursive, so nesting the two would deadlock.
    if (const int error = intercept(Operation::Synchronize, openPath(descriptor, false)))
        return error;
    return FileOperations::synchronize(descriptor);
}

int FailingFileOperations::close(int descriptor) {
    // The path is forgotten before the real close. Once closed, the number may be reused by an
    // open on another thread, whose new entry would otherwise be erased.
    const QString path = openPath(descriptor, true);
    if (const int error = intercept(Operation::Close, path)) {
        // Closed all the same, as a failing close(2) does, so no descriptor leaks.
        FileOperations::close(descriptor);
        return error;
    }
    return FileOperations::close(descriptor);
}

int FailingFileOperations::writeFile(const QString& path, const QByteArray& bytes) {
    if (const int error = intercept(Operation::WriteFile, path))
        return error;
    return FileOperations::writeFile(path, bytes);
}

int FailingFileOperations::readFile(const QString& path, QByteArray& bytes) {
    if (const int error = intercept(Operation::ReadFile, path))
        return error;
    return FileOperations::readFile(path, bytes);
}

int FailingFileOperations::copyFile(const QString& from, const QString& to) {
    if (const int error = intercept(Operation::CopyFile, from, to))
        return error;
    return FileOperations::copyFile(from, to);
}

int FailingFileOperations::rename(const QString& from, const QString& to) {
    if (const int error = intercept(Operation::Rename, from, to))
        return error;
    return FileOperations::rename(from, to);
}

int FailingFileOperations::move(const QString& from, const QString& to) {
    if (const int error = intercept(Operation::Move, from, to))
        return error;
    return FileOperations::move(from, to);
}

int FailingFileOperations::remove(const QString& path) {
    if (const int error = intercept(Operation::Remove, path))
        return error;
    return FileOperations::remove(path);
}

int FailingFileOperations::createDirectories(const QString& path) {
    if (const int error = intercept(Operation::CreateDirectories, path))
        return error;
    return FileOperations::createDirectories(path);
}

int FailingFileOperations::listDirectory(const QString& path, QStringList& names) {
    if (const int error = intercept(Operation::ListDirectory, path))
        return error;
    return FileOperations::listDirectory(path, names);
}
