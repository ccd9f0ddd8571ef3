#pragma once

#include <QString>

// The Statistics search: containment that ignores case, accents and character width, as people expect of a
// search field. (The Snippets window's search has rules of its own.)
class StatisticsSearch {
public:
    // The form both sides are compared in.
    static QString folded(const QString& text);
    // True when `text` contains `query`; `foldedQuery` is `folded(query)`.
    static bool contains(const QString& text, const QString& foldedQuery);
};
