/*
 * Words a row's outcome, with duplicate outranking conflict and conflict outranking a plain
 * change.
 */
#include "transfer/ImportPreview.h"

QString ImportPreview::Row::status() const {
    if (duplicate)
        return QStringLiteral("Already have it");
    if (conflict) {
        // The first letter is left off because its case depends on whether "Changed · " comes
        // before it.
        const QString used = QStringLiteral("hortcut used by “") + *conflict + QStringLiteral("”");
        return changed ? QStringLiteral("Changed · s") + used : QStringLiteral("S") + used;
    }
    return changed ? QStringLiteral("Changed") : QStringLiteral("New");
}

QString ImportPreview::Row::statusLine() const {
    return windowsNote ? status() + QStringLiteral(", ") + *windowsNote : status();
}
