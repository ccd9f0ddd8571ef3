#pragma once

#include <QAccessibleWidget>

class RecorderField;

// What screen readers see of a recorder field: a button whose value is the shortcut shown or, while it
// records, the prompt, also at the head of its description; pressing it starts a recording.
class RecorderFieldAccessible : public QAccessibleWidget {
public:
    explicit RecorderFieldAccessible(RecorderField* field);

    // Registers the interface for every recorder field; called by each field, acts once.
    static void install();

    QString text(QAccessible::Text type) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    RecorderField* field() const;
};
