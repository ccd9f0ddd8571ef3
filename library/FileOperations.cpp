/*
 * Carries out the stores' disk work with direct POSIX calls and hands failures back as return
 * values: errno, or one of the two codes defined beside it. Data files are opened through
 * openRegularFile, which settles what kind of file it has before a byte is read or written;
 * writeAll and closeReporting then finish a write so that its first error is the one returned.
 * Content and name lists are built in a local and handed over only on success. Nothing is
 * remembered between calls, so the order that makes a write durable (write, sync, rename, sync the
 * folder) rests with the caller.
 */
#include "library/FileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The returned array owns the bytes. A constData() pointer into the temporary lasts only to the
// end of the full expression, so a function that needs the name for several calls keeps the array
// in a local.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Repeats an open that a signal interrupted. O_CLOEXEC keeps the descriptor out of programs
// started later, and `mode` counts only together with O_CREAT.
int openFile(const QString& path, int flags, mode_t mode, int& descriptor) {
    do {
        descriptor = ::open(encoded(path).constData(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor < 0 ? errno : 0;
}

// Never waits in open(2) for the other end of a FIFO, and refuses anything but a regular file before a read
// could wait for a writer or run on for ever. A directory keeps its own error, as reading one would give.
int openRegularFile(const QString& path, int flags, mode_t mode, int& descriptor, struct stat& status) {
    if (const int error = openFile(path, flags | O_NONBLOCK, mode, descriptor))
        // Only a FIFO without a reader, a socket or a device without a driver answers ENXIO.
        return error == ENXIO ? FileOperations::notARegularFile : error;
    int error = 0;
    // Asks the open descriptor rather than the name, so the file judged here is the one used
    // afterwards even if the name is replaced meanwhile. Callers take the size and mode from the
    // same `status`.
    if (::fstat(descriptor, &status) != 0)
        error = errno;
    else if (S_ISDIR(status.st_mode))
        error = EISDIR;
    else if (!S_ISREG(status.st_mode))
        error = FileOperations::notARegularFile;
    // Regular files are read and written as usual, also where a lock would make a non-blocking call fail.
    else if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        ::close(descriptor);
        // The number may soon belong to another file, so the caller must not be left holding it.
        descriptor = -1;
    }
    return error;
}

// write(2) may take only part of the data. If 65,536 of 100,000 bytes are taken, the pointer moves
// on by that much and the next round offers the remaining 34,464. Empty data returns 0 without a
// call.
int writeAll(int descriptor, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

// Closes a descriptor whose work already failed; that first error is the one worth telling.
void closeQuietly(int descriptor) {
    ::close(descriptor);
}

// A close can be the first to report a failed write, so its error counts unless an earlier one
// exists. EINTR is not an error here and is not retried: Linux has released the descriptor by
// then, and a second close could hit a file opened since.
int closeReporting(int descriptor, int earlierError) {
    if (::close(descriptor) != 0 && earlierError == 0 && errno != EINTR)
        return errno;
    return earlierError;
}
} // namespace

int FileOperations::openForWriting(const QString& path, int& descriptor) {
    struct stat status {};
    // Without O_CREAT a missing file fails, and O_NOFOLLOW makes a symbolic link fail. fsync works
    // on the file rather than the descriptor, so syncing through this one also covers bytes
    // written through an earlier, closed one.
    return openRegularFile(path, O_WRONLY | O_NOFOLLOW, 0, descriptor, status);
}

int FileOperations::synchronize(int descriptor) {
    return ::fsync(descriptor) == 0 ? 0 : errno;
}

int FileOperations::close(int descriptor) {
    return closeReporting(descriptor, 0);
}

int FileOperations::writeFile(const QString& path, const QByteArray& bytes) {
    const QByteArray name = encoded(path);
    struct stat status {};
    // lstat looks at the entry itself. A link passes the type check below because unlink then
    // removes the link and leaves its target alone.
    if (::lstat(name.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return EISDIR;
        if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
            return notARegularFile;
        // Opening the name would write through a link, or into a file some other name shares.
        if (::unlink(name.constData()) != 0 && errno != ENOENT)
            return errno;
    } else if (errno != ENOENT) {
        return errno;
    }
    // Whatever appears at the name meanwhile fails this write rather than being followed.
    int descriptor = -1;
    if (const int error = openRegularFile(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                                          privateFilePermissions, descriptor, status))
        return error;
    // Exactly private, whatever the umask.
    if (::fchmod(descriptor, privateFilePermissions) != 0)
        return closeReporting(descriptor, errno);
    // The argument is evaluated before the call, so all bytes are written before the descriptor is
    // closed.
    return closeReporting(descriptor, writeAll(descriptor, bytes.constData(), bytes.size()));
}

// `bytes` is assigned only after the end of the file was reached, so a failed read leaves the
// caller's value as it was.
int FileOperations::readFile(const QString& path, QByteArray& bytes) {
    int descriptor = -1;
    struct stat status {};
    if (const int error = openRegularFile(path, O_RDONLY, 0, descriptor, status))
        return error;
    // A file of exactly 268,435,456 bytes is still read; one byte more is refused before memory is
    // reserved for it.
    if (status.st_size > largestDataFile) {
        closeQuietly(descriptor);
        return fileTooLarge;
    }
    QByteArray content;
    content.reserve(static_cast<qsizetype>(status.st_size));
    char buffer[65536];
    for (;;) {
        // One that grows while it is read is held to the same bound.
        if (content.size() > largestDataFile) {
            closeQuietly(descriptor);
            return fileTooLarge;
        }
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            closeQuietly(descriptor);
            return error;
        }
        // A count of 0 is the end of the file. The size from fstat only reserves memory and does
        // not decide when to stop.
        if (count == 0)
            break;
        content.append(buffer, count);
    }
    closeQuietly(descriptor);
    bytes = std::move(content);
    return 0;
}

// O_EXCL means an existing `to` fails before anything is changed, so the unlink at the end can
// only concern a copy this call began.
int FileOperations::copyFile(const QString& from, const QString& to) {
    int source = -1;
    struct stat status {};
    if (const int error = openRegularFile(from, O_RDONLY, 0, source, status))
        return error;
    // Keeps the nine permission bits and drops the file type and special bits: 0100644 becomes
    // 0644.
    const mode_t permissions = status.st_mode & 0777;
    int destination = -1;
    if (const int error = openFile(to, O_WRONLY | O_CREAT | O_EXCL, permissions, destination)) {
        closeQuietly(source);
        return error;
    }
    // Exactly those of the original, whatever the umask.
    int error = ::fchmod(destination, permissions) == 0 ? 0 : errno;
    char buffer[65536];
    // Any error ends the loop through its condition. An interrupted read leaves `error` at 0, so
    // `continue` simply reads again.
    while (error == 0) {
        const ssize_t count = ::read(source, buffer, sizeof buffer);
        if (count < 0) {
            if (errno != EINTR)
                error = errno;
            continue;
        }
        if (count == 0)
            break;
        error = writeAll(destination, buffer, count);
    }
    closeQuietly(source);
    // The copy counts as made only once its close succeeded; otherwise the partial file is removed
    // below and `to` is free for another try.
    error = closeReporting(destination, error);
    if (error != 0)
        ::unlink(encoded(to).constData());
    return error;
}

// Works within one file system only; across two it fails with EXDEV. Working files and backups are
// named beside their target, which keeps them in the same folder.
int FileOperations::rename(const QString& from, const QString& to) {
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0 ? 0 : errno;
}

// Either route answers EEXIST when `to` is taken, and a dangling link counts as taken in both.
int FileOperations::move(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(),
                    RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    // File systems without RENAME_NOREPLACE: check first, then rename.
    if (exists(to))
        return EEXIST;
    return rename(from, to);
}

// Removes a link rather than its target. A missing file gives ENOENT, which callers clearing up a
// possible leftover ignore.
int FileOperations::remove(const QString& path) {
    return ::unlink(encoded(path).constData()) == 0 ? 0 : errno;
}

// Makes one level after another, starting past the root slash: for "/a/b", `end` is 2 and then 4,
// giving "/a" and "/a/b". An existing folder makes mkdir fail, so a failure counts only if no
// folder is there afterwards.
int FileOperations::createDirectories(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    qsizetype end = 0;
    while (end < absolute.size()) {
        end = absolute.indexOf(QLatin1Char('/'), end + 1);
        if (end < 0)
            end = absolute.size();
        const QByteArray prefix = encoded(absolute.left(end));
        if (::mkdir(prefix.constData(), privateFolderPermissions) == 0)
            continue;
        // Saved before stat can overwrite errno: when nothing is there, the reason mkdir gave is
        // the useful one. stat follows links, so a link to a folder passes as a folder.
        const int error = errno;
        struct stat status {};
        if (::stat(prefix.constData(), &status) != 0)
            return error;
        if (!S_ISDIR(status.st_mode))
            return ENOTDIR;
    }
    return 0;
}

int FileOperations::createDirectory(const QString& path) {
    return ::mkdir(encoded(path).constData(), privateFolderPermissions) == 0 ? 0 : errno;
}

int FileOperations::listDirectory(const QString& path, QStringList& names) {
    DIR* directory = ::opendir(encoded(path).constData());
    if (!directory)
        return errno;
    QStringList found;
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (!entry) {
            error = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            found << QFile::decodeName(entry->d_name);
    }
    ::closedir(directory);
    if (error == 0)
        names = std::move(found);
    return error;
}

// fsync needs a descriptor, and a folder can be opened only for reading. O_DIRECTORY makes
// anything else fail with ENOTDIR.
int FileOperations::synchronizeDirectory(const QString& path) {
    int descriptor = -1;
    if (const int error = openFile(path, O_RDONLY | O_DIRECTORY, 0, descriptor))
        return error;
    const int error = ::fsync(descriptor) == 0 ? 0 : errno;
    return closeReporting(descriptor, error);
}

// Any lstat failure gives false, including a parent folder that may not be searched.
bool FileOperations::exists(const QString& path) {
    struct stat status {};
    return ::lstat(encoded(path).constData(), &status) == 0;
}

std::optional<unsigned> FileOperations::permissions(const QString& path) {
    struct stat status {};
    if (::stat(encoded(path).constData(), &status) != 0)
        return std::nullopt;
    return status.st_mode & 0777;
}

int FileOperations::setPermissions(const QString& path, unsigned permissions) {
    return ::chmod(encoded(path).constData(), permissions) == 0 ? 0 : errno;
}

// The two codes of this class are handled first, as the system has no text for them.
QString FileOperations::errorText(int code) {
    if (code == notARegularFile)
        return QStringLiteral("Not a regular file");
    if (code == fileTooLarge)
        return QStringLiteral("The file is larger than %1 MB, the most Keyquill reads")
            .arg(largestDataFile / 1'048'576);
    char buffer[256];
    // This form of strerror_r returns the text, which need not lie in `buffer`, so the return
    // value is what counts.
    return QString::fromLocal8Bit(::strerror_r(code, buffer, sizeof buffer));
}

QString FileOperations::errorDescription(int code) {
    const QString text = errorText(code);
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

// Works in two stages: the loop follows links in the last name, then canonicalFilePath resolves
// those in the folders above it. Only the folder has to exist, which is why a file yet to be
// created also gets a resolved path.
QString FileOperations::resolvingSymbolicLinks(const QString& path) {
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The same bound on links in a row as the kernel's; a longer chain is left for the read to report.
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = encoded(current);
        struct stat status {};
        if (::lstat(name.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            break;
        char target[4096];
        const ssize_t length = ::readlink(name.constData(), target, sizeof target);
        // readlink adds no terminating zero, hence the explicit length below. A completely filled
        // buffer may hold a shortened target, so that link is not followed.
        if (length <= 0 || length == static_cast<ssize_t>(sizeof target))
            break;
        const QString link = QFile::decodeName(QByteArray(target, length));
        // A relative target counts from the link's own folder: "/a/s" pointing to "t/x" gives
        // "/a/t/x".
        current =
            QDir::cleanPath(QDir::isAbsolutePath(link) ? link : folderOf(current) + QLatin1Char('/') + link);
    }
    const QString folder = QFileInfo(folderOf(current)).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist; the path is then returned as
    // far as the loop got.
    if (folder.isEmpty())
        return current;
    return QDir::cleanPath(folder + QLatin1Char('/') + QFileInfo(current).fileName());
}

QString FileOperations::folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}
