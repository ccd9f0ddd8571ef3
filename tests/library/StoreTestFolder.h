#pragma once

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "tests/library/FailingFileOperations.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A temporary folder for library files, with the clock, status board and file operations a store needs.
class StoreTestFolder {
public:
    // A wall time with an exact millisecond part, so quarantine names are known in advance.
    static constexpr double wallTime = 800000000.125;
    static constexpr const char* wallTimestamp = "2026-05-09T06-13-20.125Z";

    StoreTestFolder();

    QString path() const { return m_folder.path(); }
    QString pathOf(const QString& name) const { return m_folder.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    void makeFolder(const QString& name) const;
    // Every entry of the folder by name, sorted, also folders and dangling links.
    QStringList entries(const QString& subfolder = {}) const;

    std::unique_ptr<SnippetStore> openStore(const QString& name = QStringLiteral("snippets.json"));

    // One snippet object of a library file; `more` is appended inside the object as written.
    static QByteArray snippetJSON(const QString& id, const QString& label, const QString& text,
                                  const QString& more = {});
    static QByteArray libraryJSON(const QList<QByteArray>& snippetObjects);

    ManualScheduler scheduler{wallTime};
    StatusCenter statusCenter{[] { return true; }};
    FailingFileOperations files;

private:
    QTemporaryDir m_folder;
};
