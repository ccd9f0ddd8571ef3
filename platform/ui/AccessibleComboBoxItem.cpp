/*
 * Stands in for one item of a picker's list: most questions are forwarded to Qt's interface of the
 * item, while the role and the Press action are answered here. The link to Qt's item is an id that
 * is looked up at each use, and isValid() guards the forwarding, so an item that has gone answers
 * with empty values. Press goes through choosableRow(), which maps the item back to a row of the
 * picker's model, and the choice itself runs later from the event loop.
 */
#include "platform/ui/AccessibleComboBoxItem.h"

#include <QAbstractItemModel>
#include <QComboBox>

// Qt's interface is kept by id and not by pointer: after Qt deletes it, the lookup gives null
// where a pointer would dangle.
AccessibleComboBoxItem::AccessibleComboBoxItem(QComboBox* comboBox, QAccessibleInterface* qtItem)
    : m_comboBox(comboBox), m_qtItem(QAccessible::uniqueId(qtItem)) {}

QAccessibleInterface* AccessibleComboBoxItem::qtItem() const {
    return QAccessible::accessibleInterface(m_qtItem);
}

bool AccessibleComboBoxItem::isValid() const {
    return m_comboBox && qtItem() != nullptr && qtItem()->isValid();
}

// An item is no QObject, so it is recognised by its accessibility id;
// AccessibleItemView::indexOfChild() relies on that.
QObject* AccessibleComboBoxItem::object() const {
    return nullptr;
}

QWindow* AccessibleComboBoxItem::window() const {
    return isValid() ? qtItem()->window() : nullptr;
}

QAccessibleInterface* AccessibleComboBoxItem::childAt(int, int) const {
    return nullptr;
}

QAccessibleInterface* AccessibleComboBoxItem::parent() const {
    return isValid() ? qtItem()->parent() : nullptr;
}

QAccessibleInterface* AccessibleComboBoxItem::child(int) const {
    return nullptr;
}

int AccessibleComboBoxItem::childCount() const {
    return 0;
}

int AccessibleComboBoxItem::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QString AccessibleComboBoxItem::text(QAccessible::Text type) const {
    return isValid() ? qtItem()->text(type) : QString();
}

void AccessibleComboBoxItem::setText(QAccessible::Text, const QString&) {}

QRect AccessibleComboBoxItem::rect() const {
    return isValid() ? qtItem()->rect() : QRect();
}

QAccessible::Role AccessibleComboBoxItem::role() const {
    return QAccessible::ListItem;
}

QAccessible::State AccessibleComboBoxItem::state() const {
    return isValid() ? qtItem()->state() : QAccessible::State();
}

void* AccessibleComboBoxItem::interface_cast(QAccessible::InterfaceType type) {
    // The caller gets a bare void pointer and reads it as the interface it asked for. The cast
    // moves the pointer to that base class; a plain "this" would point at the wrong part of the
    // object.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return isValid() ? qtItem()->interface_cast(type) : nullptr;
}

int AccessibleComboBoxItem::choosableRow() const {
    if (!isValid() || !m_comboBox->isEnabled() || qtItem()->tableCellInterface() == nullptr)
        return -1;
    // Qt's item gives the row, and the index is rebuilt in the column the picker shows: row 3 with
    // model column 1 checks the item at (3, 1) under the picker's root.
    const int row = qtItem()->tableCellInterface()->rowIndex();
    const QModelIndex index =
        m_comboBox->model()->index(row, m_comboBox->modelColumn(), m_comboBox->rootModelIndex());
    // A click chooses only what is enabled and selectable, never a separator.
    const Qt::ItemFlags flags = m_comboBox->model()->flags(index);
    return index.isValid() && flags.testFlag(Qt::ItemIsEnabled) && flags.testFlag(Qt::ItemIsSelectable) ? row
                                                                                                        : -1;
}

QStringList AccessibleComboBoxItem::actionNames() const {
    QStringList names;
    // Press is offered under the same test that doAction() applies, so a disabled item or a
    // separator does not list it.
    if (choosableRow() >= 0)
        names << pressAction();
    if (isValid() && qtItem()->actionInterface() != nullptr)
        names << qtItem()->actionInterface()->actionNames();
    return names;
}

void AccessibleComboBoxItem::doAction(const QString& actionName) {
    if (actionName != pressAction()) {
        if (isValid() && qtItem()->actionInterface() != nullptr)
            qtItem()->actionInterface()->doAction(actionName);
        return;
    }
    // Worked out afresh, because the model or the picker may have changed since the reader asked
    // for the action names.
    const int row = choosableRow();
    if (row < 0)
        return;
    // Queued, as a button's click: the reader's call returns before the list closes and the choice is acted
    // on. Then what the list does on a click: it closes, and the picker takes the item and says so.
    QComboBox* comboBox = m_comboBox;
    // The picker is the context object, so Qt drops the call if the picker is destroyed first. The
    // lambda captures the picker and the row but not this item, which may be deleted before it
    // runs.
    QMetaObject::invokeMethod(
        comboBox,
        [comboBox, row] {
            comboBox->hidePopup();
            comboBox->setCurrentIndex(row);
            // setCurrentIndex() does not emit these two signals, which stand for a choice by the
            // user. They are sent even when the row was already the current one, as after a click.
            emit comboBox->activated(row);
            emit comboBox->textActivated(comboBox->itemText(row));
        },
        Qt::QueuedConnection);
}

QStringList AccessibleComboBoxItem::keyBindingsForAction(const QString&) const {
    return {};
}
