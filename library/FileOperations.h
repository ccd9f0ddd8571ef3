#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The file system calls of the stores. Each is virtual so that tests can make any one of them fail.
// Every call returns 0 on success or the errno value of its failure.
// Files are only ever opened when they are regular files: a FIFO or a device in place of a store's file
// fails with notARegularFile at once instead of waiting for a writer or reading for ever.
class FileOperations {
public:
    // Beyond every errno value.
    static constexpr int notARegularFile = 4096;
    static constexpr int fileTooLarge = 4097;
    // A data file larger than this is not read but taken for a damaged one: far above any real library
    // (75,000 snippets take about 25 MB), and low enough that a runaway or planted file cannot take the
    // memory.
    static constexpr qint64 largestDataFile = qint64(256) * 1'048'576;
    // Snippets are personal: what the stores create is for the user alone.
    static constexpr unsigned privateFilePermissions = 0600;
    static constexpr unsigned privateFolderPermissions = 0700;

    virtual ~FileOperations() = default;

    // Opens an existing file, never a link, for writing without truncating it, so what was written stays
    // until it is synced.
    virtual int openForWriting(const QString& path, int& descriptor);
    virtual int synchronize(int descriptor);
    virtual int close(int descriptor);
    // Creates the file anew, private: whatever had the name before (a link, a hard link, a leftover of any
    // mode) is removed, never written through. Something else there (a folder, a FIFO) fails.
    virtual int writeFile(const QString& path, const QByteArray& bytes);
    // Fails with fileTooLarge, reading nothing, beyond largestDataFile.
    virtual int readFile(const QString& path, QByteArray& bytes);
    // Fails when `to` exists, as a copy never overwrites. The copy has the permissions of `from`.
    virtual int copyFile(const QString& from, const QString& to);
    // rename(2): replaces `to` in one step.
    virtual int rename(const QString& from, const QString& to);
    // Moves aside without ever replacing `to`.
    virtual int move(const QString& from, const QString& to);
    virtual int remove(const QString& path);
    // Folders it creates are private; those that exist stay as they are.
    virtual int createDirectories(const QString& path);
    // One new private folder; fails when it exists or its parent does not.
    virtual int createDirectory(const QString& path);
    // The names in a folder, without "." and "..", in the order the system lists them.
    virtual int listDirectory(const QString& path, QStringList& names);
    // Makes a rename inside the folder permanent.
    virtual int synchronizeDirectory(const QString& path);
    // True for any entry of that name, also a dangling symbolic link.
    virtual bool exists(const QString& path);
    // The permission bits of an existing file, following symbolic links.
    virtual std::optional<unsigned> permissions(const QString& path);
    virtual int setPermissions(const QString& path, unsigned permissions);

    // The system's text for an error number, as it stands (no full stop).
    static QString errorText(int code);
    // The same as a sentence of its own, ending with a full stop.
    static QString errorDescription(int code);
    // The absolute path with every symbolic link resolved, also one whose target does not exist yet.
    static QString resolvingSymbolicLinks(const QString& path);
    static QString folderOf(const QString& path);
};
