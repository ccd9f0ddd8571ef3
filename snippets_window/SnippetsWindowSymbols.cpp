/*
 * Passes the symbol and colour role on to SystemSymbols and keeps no icon itself.
 */
#include "snippets_window/SnippetsWindowSymbols.h"

#include "platform/SystemSymbols.h"

QIcon SnippetsWindowSymbols::icon(const QString& symbol, QPalette::ColorRole role) {
    return SystemSymbols::icon(symbol, role);
}
