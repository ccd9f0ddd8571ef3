#pragma once

#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// A snippet library in a temporary folder, with the manual clock its store runs on and the status board it
// reports to. Rigs and fixtures derive from it or hold one. The store opens at once unless the test first
// puts files in the folder; then it calls open().
class TestLibrary {
public:
    struct Options {
        bool openAtOnce = true;
        std::function<bool()> permission = [] { return true; };
        // None: the system's.
        FileOperations* files = nullptr;
    };

    TestLibrary() : TestLibrary(Options()) {}
    explicit TestLibrary(Options options)
        : files(options.files ? *options.files : m_systemFiles), board(std::move(options.permission)) {
        if (options.openAtOnce)
            open();
    }

    QString pathOf(const QString& name) const { return folder.filePath(name); }

    // Opens a store on the folder as it is now, in place of the one open before, which saves nothing more.
    SnippetStore& open() {
        store.reset();
        store =
            std::make_unique<SnippetStore>(pathOf(QStringLiteral("snippets.json")), scheduler, board, files);
        return *store;
    }

private:
    // Before the store, which may still write while it goes.
    FileOperations m_systemFiles;

public:
    FileOperations& files;
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter board;
    std::unique_ptr<SnippetStore> store;
};
