/*
 * Tries the file, then its backup, and changes nothing on disk until the undecodable file has been
 * put aside. `decode` may run twice, first on the file and then on the backup, and `writeBack`
 * runs only after the backup decoded, so it writes what that second call kept.
 */
#include "library/SideFileLoader.h"

#include "library/DurableWriter.h"
#include "library/UuidText.h"

#include <QUuid>

namespace {
// Copying and moving both refuse an existing target; a fresh UUID gives each damaged file a name
// of its own.
QString newQuarantinePath(const QString& path) {
    return path + QStringLiteral(".corrupt-") + UuidText::format(QUuid::createUuid());
}
} // namespace

SideFileLoader::Result SideFileLoader::load(FileOperations& files, const QString& path,
                                            const std::function<bool(const QByteArray&)>& decode,
                                            const std::function<int()>& writeBack) {
    if (!files.exists(path))
        return {Outcome::Missing, 0, {}};
    QByteArray bytes;
    const int readError = files.readFile(path, bytes);
    // Too large to read is damaged; such a file is moved aside whole, as copying it would read it all.
    const bool tooLarge = readError == FileOperations::fileTooLarge;
    if (readError != 0 && !tooLarge)
        return {Outcome::ReadFailed, readError, {}};
    if (!tooLarge && decode(bytes))
        return {Outcome::Decoded, 0, {}};

    const QString quarantine = newQuarantinePath(path);
    if (const int error = tooLarge ? files.move(path, quarantine) : files.copyFile(path, quarantine))
        return {Outcome::QuarantineFailed, error, {}};

    const QString backup = DurableWriter::backupOf(path);
    if (files.exists(backup)) {
        QByteArray backupBytes;
        const int backupError = files.readFile(backup, backupBytes);
        // A backup too large to read is treated like one that does not decode: the file ends as
        // Removed, not RecoveryFailed.
        if (backupError != 0 && backupError != FileOperations::fileTooLarge)
            return {Outcome::RecoveryFailed, backupError, quarantine};
        if (backupError == 0 && decode(backupBytes)) {
            if (const int error = writeBack())
                return {Outcome::RecoveryFailed, error, quarantine};
            return {Outcome::RestoredFromBackup, 0, quarantine};
        }
    }
    // A file that was too large has already been moved away, so there is nothing left to remove.
    if (!tooLarge) {
        if (const int error = files.remove(path))
            return {Outcome::RecoveryFailed, error, quarantine};
    }
    return {Outcome::Removed, 0, quarantine};
}
