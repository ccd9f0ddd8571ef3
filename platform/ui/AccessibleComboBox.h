#pragma once

#include <QAccessibleWidget>

class QComboBox;

// What screen readers see of a picker that has an accessible name: Qt on Linux reads a combo box by its
// current item and drops the name ("Getting Started" where the picker is "Help topic"). This one is read by
// its name, with the current item as its value; its list stays its child and ShowMenu opens it.
class AccessibleComboBox : public QAccessibleWidget {
public:
    explicit AccessibleComboBox(QComboBox* comboBox);

    // Installs the accessibility factory once per process; later calls do nothing. Needs a QApplication.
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
