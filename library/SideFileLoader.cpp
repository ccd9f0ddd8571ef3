#include "library/SideFileLoader.h"

#include "library/DurableWriter.h"
#include "library/UuidText.h"

#include <QUuid>

namespace {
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
    if (const int error = files.readFile(path, bytes))
        return {Outcome::ReadFailed, error, {}};
    if (decode(bytes))
        return {Outcome::Decoded, 0, {}};

    const QString quarantine = newQuarantinePath(path);
    if (const int error = files.copyFile(path, quarantine))
        return {Outcome::QuarantineFailed, error, {}};

    const QString backup = DurableWriter::backupOf(path);
    if (files.exists(backup)) {
        QByteArray backupBytes;
        if (const int error = files.readFile(backup, backupBytes))
            return {Outcome::RecoveryFailed, error, quarantine};
        if (decode(backupBytes)) {
            if (const int error = writeBack())
                return {Outcome::RecoveryFailed, error, quarantine};
            return {Outcome::RestoredFromBackup, 0, quarantine};
        }
    }
    if (const int error = files.remove(path))
        return {Outcome::RecoveryFailed, error, quarantine};
    return {Outcome::Removed, 0, quarantine};
}
