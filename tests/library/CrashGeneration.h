#pragma once

#include "library/Snippet.h"

#include <QList>
#include <optional>

// The libraries that the crash harness writes one after another, each telling its own generation apart
// from every other and from any mixture of two.
class CrashGeneration {
public:
    static QList<Snippet> snippets(qint64 generation);
    // The generation these snippets are exactly, or none.
    static std::optional<qint64> generationOf(const QList<Snippet>& snippets);
};
