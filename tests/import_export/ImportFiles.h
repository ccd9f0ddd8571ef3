#pragma once

#include "library/Snippet.h"

#include <QByteArray>
#include <QList>

// Import files written the way an export writes them.
class ImportFiles {
public:
    // A versioned export of the snippets, with `header` members before them.
    static QByteArray exportOf(const QList<Snippet>& snippets,
                               const QByteArray& header = R"("format":"keyquill-snippets","version":2)");
    // A bare list of the snippets, without a header or an export date.
    static QByteArray bareListOf(const QList<Snippet>& snippets);
};
