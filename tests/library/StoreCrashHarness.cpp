// Saves one generation of the library after another until it is killed, reporting each one on standard
// output (8 bytes, native order) once its save has returned.
//
// store_crash_harness LIBRARY FIRST-GENERATION
//     saves whole libraries, one generation a save.
// store_crash_harness --edits LIBRARY FIRST-STEP
//     runs the edit-save cycle over the library, history and drafts files: the even step 2g sets the
//     history of generation g and drafts the edits that make its library, the odd step 2g+1 saves those
//     drafts as the library's texts and clears them. Each step ends with a flush and is then reported.
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "tests/library/CrashGeneration.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
bool report(qint64 value) {
    return ::write(STDOUT_FILENO, &value, sizeof value) == sizeof value;
}

// The first failure any of the three files met, or none.
std::optional<QString> saveFailure(SnippetStore& store) {
    if (store.saveError())
        return store.saveError();
    if (store.versions().saveError())
        return store.versions().saveError();
    return store.drafts().saveError();
}

void editGeneration(SnippetStore& store, qint64 generation) {
    VersionStore& versions = store.versions();
    versions.setData(CrashGeneration::versions(generation));
    versions.markChanged();
    const QList<Snippet> library = CrashGeneration::snippets(generation);
    for (int index = 0; index < CrashGeneration::editedSnippets; ++index)
        store.setDraft(library.at(index).text, library.at(index).id, true);
    store.drafts().setImportedVersion(generation + 1, library.first().id);
}

void saveGeneration(SnippetStore& store, qint64 generation) {
    const QList<Snippet> library = CrashGeneration::snippets(generation);
    store.setSnippets(library);
    for (int index = 0; index < CrashGeneration::editedSnippets; ++index)
        store.setDraft(std::nullopt, library.at(index).id, true);
}
} // namespace

int main(int argc, char** argv) {
    const bool edits = argc == 4 && std::strcmp(argv[1], "--edits") == 0;
    if (argc != 3 && !edits) {
        std::fprintf(stderr, "usage: store_crash_harness [--edits] LIBRARY FIRST-GENERATION\n");
        return 64;
    }
    // The usage store beside the library runs a writer thread, which wants an application object.
    QCoreApplication application(argc, argv);
    ManualScheduler scheduler;
    StatusCenter statusCenter([] { return true; });
    FileOperations files;
    SnippetStore store(QString::fromLocal8Bit(argv[edits ? 2 : 1]), scheduler, statusCenter, files);
    if (store.isReadOnly() || statusCenter.lastError()) {
        std::fprintf(stderr, "the library did not load cleanly\n");
        return 1;
    }
    const qint64 first = std::atoll(argv[edits ? 3 : 2]);
    // Edits need saved texts to differ from.
    if (edits && store.snippets().isEmpty()) {
        store.setSnippets(CrashGeneration::snippets(first / 2 - 1));
        store.flushPendingSave();
    }
    for (qint64 step = first;; ++step) {
        if (!edits)
            store.setSnippets(CrashGeneration::snippets(step));
        else if (step % 2 == 0)
            editGeneration(store, step / 2);
        else
            saveGeneration(store, step / 2);
        store.flushPendingSave();
        if (const std::optional<QString> failure = saveFailure(store)) {
            std::fprintf(stderr, "%s\n", failure->toLocal8Bit().constData());
            return 1;
        }
        if (!report(step))
            return 1;
    }
}
