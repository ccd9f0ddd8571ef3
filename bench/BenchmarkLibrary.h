#pragma once

#include "library/Snippet.h"

#include <QList>

// 10,000 snippets of a few hundred characters with an accented letter in every text, a third with shortcuts.
QList<Snippet> benchmarkLibrary();
