// Saves one generation of the library after another until it is killed, reporting each generation on
// standard output (8 bytes, native order) once its save has returned.
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/ManualScheduler.h"
#include "tests/library/CrashGeneration.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: store_crash_harness LIBRARY FIRST-GENERATION\n");
        return 64;
    }
    ManualScheduler scheduler;
    StatusCenter statusCenter([] { return true; }, scheduler);
    SnippetStore store(QString::fromLocal8Bit(argv[1]), scheduler, statusCenter);
    if (store.isReadOnly() || statusCenter.lastError()) {
        std::fprintf(stderr, "the library did not load cleanly\n");
        return 1;
    }
    for (qint64 generation = std::atoll(argv[2]);; ++generation) {
        store.setSnippets(CrashGeneration::snippets(generation));
        store.flushPendingSave();
        if (store.saveError()) {
            std::fprintf(stderr, "%s\n", store.saveError()->toLocal8Bit().constData());
            return 1;
        }
        if (::write(STDOUT_FILENO, &generation, sizeof generation) != sizeof generation)
            return 1;
    }
}
