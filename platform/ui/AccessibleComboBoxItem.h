#pragma once

#include <QAccessibleInterface>
#include <QPointer>

class QComboBox;

// What screen readers see of an item in a picker's open list: Qt's own reading of it, with a Press that
// chooses it as a click on it does (the picker takes the item, says it was activated and closes the list).
// Qt's own items only offer a Toggle, which marks the item in the list and chooses nothing.
class AccessibleComboBoxItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleComboBoxItem(QComboBox* comboBox, QAccessibleInterface* qtItem);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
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
    // Qt's own interface of the item, while its list keeps it.
    QAccessibleInterface* qtItem() const;
    // The item's row in the picker, -1 when it cannot be chosen.
    int choosableRow() const;

    QPointer<QComboBox> m_comboBox;
    QAccessible::Id m_qtItem;
};
