/*
 * Plugs history rows into Qt's accessibility: a factory makes the interface, and its state and
 * press action go straight to the row.
 */
#include "snippets_window/HistoryRowAccessible.h"

#include "snippets_window/HistoryRow.h"

namespace {

// Null for other classes leaves them to the remaining factories. The name is compared before the
// cast, which relies on it.
QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("HistoryRow") && object->isWidgetType())
        return new HistoryRowAccessible(static_cast<HistoryRow*>(object));
    return nullptr;
}

} // namespace

HistoryRowAccessible::HistoryRowAccessible(HistoryRow* row) : AccessibleContainer(row, QAccessible::Button) {}

void HistoryRowAccessible::install() {
    // A local static is initialised once, so however many rows call this, the factory is
    // registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

HistoryRow* HistoryRowAccessible::row() const {
    return static_cast<HistoryRow*>(widget());
}

QAccessible::State HistoryRowAccessible::state() const {
    QAccessible::State state = AccessibleContainer::state();
    state.selectable = true;
    // Read from the row at each query, so no copy can go stale.
    state.selected = row()->style() == HistoryRow::Style::selected;
    return state;
}

QStringList HistoryRowAccessible::actionNames() const {
    return QStringList{pressAction()} + AccessibleContainer::actionNames();
}

// A queued press is dropped if the row is deleted before it is delivered.
void HistoryRowAccessible::doAction(const QString& actionName) {
    // Queued, as a click: the reader's call returns before the comparison replaces the editor.
    if (actionName == pressAction())
        QMetaObject::invokeMethod(row(), &HistoryRow::clicked, Qt::QueuedConnection);
    else
        AccessibleContainer::doAction(actionName);
}
