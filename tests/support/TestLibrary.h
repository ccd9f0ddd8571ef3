#pragma once

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QTemporaryDir>

// A snippet library in a temporary folder, with the manual clock its store runs on and the status board it
// reports to. Rigs and fixtures derive from it or hold one.
struct TestLibrary {
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), scheduler, board};
};
