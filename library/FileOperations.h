#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The file system calls of the stores. Each is virtual so that tests can make any one of them fail.
// Every call returns 0 on success or the errno value of its failure.
class FileOperations {
public:
    virtual ~FileOperations() = default;

    static FileOperations& live();

    // Opens an existing file for writing without truncating it, so what was written stays until it is synced.
    virtual int openForWriting(const QString& path, int& descriptor);
    virtual int synchronize(int descriptor);
    virtual int close(int descriptor);
    // Creates the file or replaces its whole content.
    virtual int writeFile(const QString& path, const QByteArray& bytes);
    virtual int readFile(const QString& path, QByteArray& bytes);
    // Fails when `to` exists, as a copy never overwrites.
    virtual int copyFile(const QString& from, const QString& to);
    // rename(2): replaces `to` in one step.
    virtual int rename(const QString& from, const QString& to);
    // Moves aside without ever replacing `to`.
    virtual int move(const QString& from, const QString& to);
    virtual int remove(const QString& path);
    virtual int createDirectories(const QString& path);
    // One new folder; fails when it exists or its parent does not.
    virtual int createDirectory(const QString& path);
    // The names in a folder, without "." and "..", in the order the system lists them.
    virtual int listDirectory(const QString& path, QStringList& names);
    // Makes a rename inside the folder permanent.
    virtual int synchronizeDirectory(const QString& path);
    // True for any entry of that name, also a dangling symbolic link.
    virtual bool exists(const QString& path);

    // The system's text for an error number, as it stands (no full stop).
    static QString errorText(int code);
    // The same as a sentence of its own, ending with a full stop.
    static QString errorDescription(int code);
    // The absolute path with every symbolic link resolved, also one whose target does not exist yet.
    static QString resolvingSymbolicLinks(const QString& path);
    static QString folderOf(const QString& path);
};
