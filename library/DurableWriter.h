#pragma once

#include "library/FileOperations.h"

#include <QByteArray>
#include <QString>

// Writes the library, history and drafts files so that a crash at any moment leaves either the old
// or the new file: a working file synced to disk, then renamed over the file in one step.
// Both calls return 0 on success or the errno value of the failing step; the caller reports it.
class DurableWriter {
public:
    // With `rotateBackup`, an existing file is first copied to its "bak" sibling.
    static int durableWrite(FileOperations& files, const QByteArray& bytes, const QString& path,
                            bool rotateBackup);
    // Replaces the "bak" sibling of `path` by a copy of it; the old backup is never missing meanwhile.
    static int refreshBackup(FileOperations& files, const QString& path);

    static QString workingFileOf(const QString& path) { return path + QStringLiteral(".tmp"); }
    static QString backupOf(const QString& path) { return path + QStringLiteral(".bak"); }
};
