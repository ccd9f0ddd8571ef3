/*
 * Writes the whole library to a destination the user chose, without letting that destination be
 * one of the program's own data files. exportAll refuses an unloaded library, flushes the pending
 * save, compares the destination with each protected file and only then encodes the snippets and
 * hands the bytes to replaceAtomically. The helpers report errors as errno values, with 0 for
 * success, which exportAll turns into an ExportError.
 */
#include "transfer/SnippetExporter.h"

#include "library/DraftStore.h"
#include "library/DurableWriter.h"
#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/UsageStore.h"
#include "library/VersionStore.h"
#include "platform/Scheduler.h"
#include "transfer/ExportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Device and inode together, as an inode number is unique only within its device. Any failure of
// stat gives none, not just a missing file.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return std::pair(status.st_dev, status.st_ino);
}

// A write may take fewer bytes than asked, so the loop goes on from where it stopped; an
// interrupted call has written nothing and is repeated.
int writeAll(int descriptor, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.constData() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += count;
    }
    return 0;
}

// An export holds every snippet: private like the program's own files, unless the file it replaces was given
// other permissions.
mode_t exportPermissions(const QString& destination) {
    struct stat status {};
    if (::stat(QFile::encodeName(destination).constData(), &status) == 0 && S_ISREG(status.st_mode))
        return status.st_mode & 07777;
    return S_IRUSR | S_IWUSR;
}

// A new file of a unique name beside the destination, synced and then renamed over it, so the destination
// holds either its old or its new contents, with the permissions it had.
int replaceAtomically(FileOperations& files, const QString& destination, const QByteArray& bytes) {
    const mode_t permissions = exportPermissions(destination);
    const QString folder = FileOperations::folderOf(destination);
    // The new file shares the destination's folder because a rename can't cross file systems.
    // mkostemp replaces the six X's in place, so afterwards the pattern holds the real name, which
    // the rename and the unlink below use. It creates the file readable by its owner only, so
    // wider permissions come no earlier than fchmod.
    QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.") + QFileInfo(destination).fileName() +
                                           QStringLiteral(".XXXXXX"));
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    int error = writeAll(descriptor, bytes);
    if (error == 0 && ::fchmod(descriptor, permissions) != 0)
        error = errno;
    // Must come before the rename: otherwise a crash could leave the destination's name on
    // contents that never reached the disk.
    if (error == 0 && ::fsync(descriptor) != 0)
        error = errno;
    // Closes even after a failure, but keeps the first error, which is the one that explains it.
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(pattern.constData(), QFile::encodeName(destination).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(pattern.constData());
        return error;
    }
    files.synchronizeDirectory(folder);
    return 0;
}

} // namespace

QStringList SnippetExporter::protectedFiles() const {
    return {m_store.targetURL(),
            DurableWriter::backupOf(m_store.targetURL()),
            m_usage.fileURL(),
            m_versions.fileURL(),
            DurableWriter::backupOf(m_versions.fileURL()),
            m_drafts.fileURL(),
            DurableWriter::backupOf(m_drafts.fileURL())};
}

std::optional<ExportError> SnippetExporter::exportAll(const QString& destination) const {
    // A library that could not be loaded holds nothing; writing that would replace a good earlier export.
    if (m_store.isReadOnly())
        return ExportError::libraryNotLoaded();
    m_store.flushPendingSave();
    for (const QString& file : protectedFiles()) {
        if (isSameFile(destination, file, true))
            return ExportError::libraryDestination();
    }
    ExportFile exportFile;
    exportFile.exported = m_clock.now();
    exportFile.snippets = m_store.snippets();
    if (const int error = replaceAtomically(m_store.files(), destination, exportFile.encode()))
        return ExportError::fileSystem(error);
    return std::nullopt;
}

// Two existing files are compared by identity, which also catches hard links and differing
// spellings of one path. When either can't be looked up and matchNames is set, names equal but for
// case in the same folder count as one file: "Library.json" matches a missing "library.json"
// beside it. The folders are compared with matchNames off, so the recursion goes one level deep
// and folders without an identity match only by equal resolved paths.
bool SnippetExporter::isSameFile(const QString& first, const QString& second, bool matchNames) {
    const QString resolvedFirst = FileOperations::resolvingSymbolicLinks(first);
    const QString resolvedSecond = FileOperations::resolvingSymbolicLinks(second);
    if (resolvedFirst == resolvedSecond)
        return true;
    const auto firstIdentity = fileIdentity(resolvedFirst);
    const auto secondIdentity = firstIdentity ? fileIdentity(resolvedSecond) : std::nullopt;
    if (firstIdentity && secondIdentity)
        return *firstIdentity == *secondIdentity;
    if (!matchNames)
        return false;
    const QFileInfo firstInfo(resolvedFirst);
    const QFileInfo secondInfo(resolvedSecond);
    if (firstInfo.fileName().compare(secondInfo.fileName(), Qt::CaseInsensitive) != 0)
        return false;
    return isSameFile(firstInfo.absolutePath(), secondInfo.absolutePath(), false);
}
