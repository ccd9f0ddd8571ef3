#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class QHeaderView;
class QTableView;

// What screen readers see of a table's column header: read as Qt reads it (its title, and the description
// the model gives it, such as how the column sorts), with a Press that does what a click on it does while
// the header takes clicks. Qt's own header cells offer no action, so a reader could not sort a table.
class AccessibleTableHeaderCell : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleTableHeaderCell(QTableView* table, int column);

    // Installs the accessibility factory that gives every table these header cells, once per process; later
    // calls do nothing. Needs a QApplication.
    static void install();

    bool isValid() const override;
    QObject* object() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    QHeaderView* header() const;
    bool isShown() const;

    QPointer<QTableView> m_table;
    int m_column;
};
