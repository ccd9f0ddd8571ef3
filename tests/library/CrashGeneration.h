#pragma once

#include "library/DraftStore.h"
#include "library/Snippet.h"
#include "library/VersionStore.h"

#include <QList>
#include <optional>

// The libraries that the crash harness writes one after another, each telling its own generation apart
// from every other and from any mixture of two; with the histories and drafts of its edit-save cycle.
class CrashGeneration {
public:
    // The first snippets of every generation, which the edit-save cycle edits.
    static constexpr int editedSnippets = 3;

    static QList<Snippet> snippets(qint64 generation);
    // The generation these snippets are exactly, or none.
    static std::optional<qint64> generationOf(const QList<Snippet>& snippets);

    // The history written while the edits of a generation are drafts.
    static VersionStore::File versions(qint64 generation);
    static std::optional<qint64> generationOf(const VersionStore::File& versions);

    // The drafts of a generation's edits: the texts its library will hold, one with an imported version.
    static DraftStore::File drafts(qint64 generation);
    // The generation these drafts are exactly, or none; also none for a file without drafts.
    static std::optional<qint64> generationOf(const DraftStore::File& drafts);
};
