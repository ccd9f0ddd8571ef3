#pragma once

#include "library/FileOperations.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Shared by the history and drafts stores: loads a side file, copying an undecodable one aside before
// it is replaced from its backup or removed, so the only copy of unreadable data is never lost. A file too
// large to read counts as undecodable and is moved aside unread; so is a backup too large to read.
class SideFileLoader {
public:
    enum class Outcome {
        // No file: the store starts empty and writable.
        Missing,
        // The file could not be read; nothing was copied or moved.
        ReadFailed,
        Decoded,
        // The file did not decode; it was copied to the quarantine and the backup was written over it.
        RestoredFromBackup,
        // The file did not decode and had no usable backup; it was copied to the quarantine and removed (or
        // moved there, when too large to read).
        Removed,
        // The copy to the quarantine failed; the file is as it was.
        QuarantineFailed,
        // Reading the backup, writing it back or removing the file failed after the quarantine copy.
        RecoveryFailed,
    };

    struct Result {
        Outcome outcome = Outcome::Missing;
        // The errno value of the failure, for the three failing outcomes.
        int error = 0;
        // The copy of the undecodable file, once it was made.
        QString quarantinePath;
    };

    // `decode` tells whether the bytes decode and keeps what it decoded, so that after Decoded or
    // RestoredFromBackup the caller holds the content; `writeBack` writes the last decoded content over
    // `path` and returns 0 or the errno value of its failure.
    static Result load(FileOperations& files, const QString& path,
                       const std::function<bool(const QByteArray&)>& decode,
                       const std::function<int()>& writeBack);
};
