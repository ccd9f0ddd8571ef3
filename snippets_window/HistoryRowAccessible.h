#pragma once

#include "platform/ui/AccessibleContainer.h"

class HistoryRow;

// What screen readers see of a history row: a button named by its spoken label, selectable and selected as
// the row is drawn, whose Press does what a click does. Its texts are in its name; its trash button stays
// its child.
class HistoryRowAccessible : public AccessibleContainer {
public:
    explicit HistoryRowAccessible(HistoryRow* row);

    // Registers the interface for every history row; called by each row, acts once.
    static void install();

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    HistoryRow* row() const;
};
