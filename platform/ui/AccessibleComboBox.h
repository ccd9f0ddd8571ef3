#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What screen readers see of a picker that has an accessible name. As Qt reads a combo box on Linux, and as
// readers expect there, its name is its current item, so a change by the arrow keys is heard as the new item;
// the picker's own name ("Help topic") is its description. The current item is its value too; its list stays
// its child and ShowMenu opens it. The items of an open list, of every picker that is not editable, are
// chosen by their Press (AccessibleComboBoxItem).
class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* comboBox);

    // Installs the accessibility factory of pickers and their lists once per process; later calls do nothing.
    // Needs a QApplication.
    static void install();

    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QComboBox* comboBox() const;
};
