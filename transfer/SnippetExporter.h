#pragma once

#include "transfer/ExportError.h"

#include <QString>
#include <QStringList>
#include <optional>

class DraftStore;
class Scheduler;
class SnippetStore;
class UsageStore;
class VersionStore;

// Writes the whole library to one file of the user's choice, never over the program's own data files.
class SnippetExporter {
public:
    SnippetExporter(SnippetStore& store, VersionStore& versions, DraftStore& drafts, UsageStore& usage,
                    Scheduler& clock)
        : m_store(store), m_versions(versions), m_drafts(drafts), m_usage(usage), m_clock(clock) {}

    // Nothing is written when an error is returned; an existing destination keeps its contents.
    std::optional<ExportError> exportAll(const QString& destination) const;

    // The library, history and drafts files with their backups, and the usage file, in the order checked.
    QStringList protectedFiles() const;

    // Whether two paths name the same file: by resolved path, by file identity, or, with `matchNames`,
    // for a file that does not exist yet, by a name equal but for letter case in the same folder.
    static bool isSameFile(const QString& first, const QString& second, bool matchNames);

private:
    SnippetStore& m_store;
    VersionStore& m_versions;
    DraftStore& m_drafts;
    UsageStore& m_usage;
    Scheduler& m_clock;
};
