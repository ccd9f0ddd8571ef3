#include "library/DurableWriter.h"

namespace {
int syncAndClose(FileOperations& files, const QString& path) {
    int descriptor = -1;
    if (const int error = files.openForWriting(path, descriptor))
        return error;
    if (const int error = files.synchronize(descriptor)) {
        files.close(descriptor);
        return error;
    }
    return files.close(descriptor);
}

int writeWorkingFile(FileOperations& files, const QByteArray& bytes, const QString& path, bool rotateBackup) {
    const QString workingFile = DurableWriter::workingFileOf(path);
    if (const int error = files.writeFile(workingFile, bytes))
        return error;
    if (const int error = syncAndClose(files, workingFile))
        return error;
    // The rename must not change who may read or write the file: a new one stays private, an existing one
    // keeps its mode (given only now, so that one without write permission can still be synced).
    if (const std::optional<unsigned> permissions = files.permissions(path)) {
        if (const int error = files.setPermissions(workingFile, *permissions))
            return error;
    }
    if (rotateBackup && files.exists(path)) {
        if (const int error = DurableWriter::refreshBackup(files, path))
            return error;
    }
    if (const int error = files.rename(workingFile, path))
        return error;
    // The rename is the commit; a folder that will not sync changes nothing about what is on disk now.
    files.synchronizeDirectory(FileOperations::folderOf(path));
    return 0;
}
} // namespace

int DurableWriter::durableWrite(FileOperations& files, const QByteArray& bytes, const QString& path,
                                bool rotateBackup) {
    if (const int error = files.createDirectories(FileOperations::folderOf(path)))
        return error;
    const int error = writeWorkingFile(files, bytes, path, rotateBackup);
    if (error != 0)
        files.remove(workingFileOf(path));
    return error;
}

int DurableWriter::refreshBackup(FileOperations& files, const QString& path) {
    const QString backup = backupOf(path);
    const QString workingFile = workingFileOf(backup);
    // A leftover from an interrupted refresh; if it cannot go, the copy reports why.
    files.remove(workingFile);
    int error = files.copyFile(path, workingFile);
    if (error == 0)
        error = files.rename(workingFile, backup);
    if (error != 0) {
        files.remove(workingFile);
        return error;
    }
    files.synchronizeDirectory(FileOperations::folderOf(backup));
    return 0;
}
