#pragma once

#include "library/Snippet.h"

#include <QList>

// Snippets of a few hundred characters with an accented letter in every text, a third with shortcuts.
QList<Snippet> benchmarkLibrary(int count = 10'000);
