#include "library/SnippetStore.h"
#include "library/StatusCenter.h"

#include <QCoreApplication>
#include <QTextStream>

// Until the application shell lands, Keyquill opens the library and prints its status report.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const StatusCenter& board = StatusCenter::shared();
    const SnippetStore& store = SnippetStore::shared();
    QTextStream err(stderr);
    err << "status: trusted=" << (board.accessibilityGranted() ? "true" : "false")
        << " snippets=" << store.snippets().size() << " conflicts=" << board.conflictedSnippetIDs().size()
        << " duplicates=" << board.duplicateShortcutIDs().size()
        << " saveError=" << store.saveError().value_or(QString()) << Qt::endl;
    if (board.lastError())
        err << "note: " << *board.lastError() << Qt::endl;
    return 0;
}
