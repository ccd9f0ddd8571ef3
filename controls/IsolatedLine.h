#pragma once

#include <QString>

// User text shown inside a line of the program's own text: one line, its line breaks turned into spaces, and
// isolated (FSI … PDI) so direction marks inside it cannot reorder what is drawn after it.
class IsolatedLine {
public:
    static QString of(const QString& text);
};
