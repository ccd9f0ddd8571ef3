#pragma once

#include "library/FileOperations.h"

#include <QStringList>
#include <cerrno>

// The real file operations, except that reading a file whose name ends with one of `unreadable` fails.
class UnreadableFiles : public FileOperations {
public:
    int readFile(const QString& path, QByteArray& bytes) override {
        for (const QString& suffix : unreadable) {
            if (path.endsWith(suffix))
                return EIO;
        }
        return FileOperations::readFile(path, bytes);
    }

    QStringList unreadable;
};
