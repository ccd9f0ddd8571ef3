#pragma once

#include "library/Snippet.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Snippets of a few hundred characters with an accented letter in every text, a third with shortcuts.
QList<Snippet> benchmarkLibrary(int count = 10'000);
// Snippets named "Snippet N — reply template" with a reply of about a third of a kilobyte, no shortcuts: the
// libraries the launched program is measured with.
QList<Snippet> replyTemplateLibrary(int count);
// Writes a file, making its folder first; false when it cannot.
bool writeBenchmarkFile(const QString& path, const QByteArray& bytes);
