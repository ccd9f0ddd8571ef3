/*
 * Reads a named, non-editable picker by its current item and gives the items of its open list a
 * working Press. One factory serves two kinds of object: the picker itself, and the list view
 * inside its popup, which is wrapped by AccessibleItemView with an AccessibleComboBoxItem for each
 * child asked for. The picker's one child is that list, so a reader gets from the first to the
 * second through child().
 */
#include "platform/ui/AccessibleComboBox.h"

#include "platform/ui/AccessibleComboBoxItem.h"
#include "platform/ui/AccessibleItemView.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {

// The open list of a picker that is not editable: its items are chosen by their Press.
QAccessibleInterface* listInterface(QObject* object) {
    auto* list = qobject_cast<QAbstractItemView*>(object);
    // The list sits in the popup frame the picker owns.
    QWidget* frame = list != nullptr ? list->parentWidget() : nullptr;
    // The chain is list, frame, picker. A list whose grandparent is no combo box gives null here
    // and keeps Qt's reading.
    auto* comboBox = qobject_cast<QComboBox*>(frame != nullptr ? frame->parentWidget() : nullptr);
    if (comboBox == nullptr || comboBox->isEditable())
        return nullptr;
    // wrap() asks Qt for this same list again, so this factory is entered a second time, and that
    // inner call returns null.
    return AccessibleItemView::wrap(list, [comboBox](int, QAccessibleInterface* qtItem) {
        return new AccessibleComboBoxItem(comboBox, qtItem);
    });
}

QAccessibleInterface* comboBoxInterface(const QString& className, QObject* object) {
    if (object == nullptr || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    // Qt's private class for the default popup list, so it can be matched by name alone. A view of
    // another class keeps Qt's reading.
    if (className == QLatin1String("QComboBoxListView"))
        return listInterface(object);
    // These conditions are tested when the interface is made, and Qt then keeps its choice. Set
    // the accessible name before a reader first asks about the picker.
    auto* comboBox = qobject_cast<QComboBox*>(object);
    // An editable combo box reads its text field; an unnamed one keeps Qt's reading.
    if (comboBox == nullptr || comboBox->isEditable() || comboBox->accessibleName().isEmpty())
        return nullptr;
    return new AccessibleComboBox(comboBox);
}

} // namespace

AccessibleComboBox::AccessibleComboBox(QComboBox* comboBox)
    : QAccessibleWidget(comboBox, QAccessible::ComboBox) {}

void AccessibleComboBox::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&comboBoxInterface);
        return true;
    }();
    (void)installed;
}

QComboBox* AccessibleComboBox::comboBox() const {
    return static_cast<QComboBox*>(widget());
}

QString AccessibleComboBox::text(QAccessible::Text type) const {
    if (type == QAccessible::Name || type == QAccessible::Value)
        return comboBox()->currentText();
    // An accessible description set on the picker wins; without one, the picker's own name would
    // otherwise be lost, as Name already gives the current item.
    if (type == QAccessible::Description && comboBox()->accessibleDescription().isEmpty())
        return comboBox()->accessibleName();
    return QAccessibleWidget::text(type);
}

int AccessibleComboBox::childCount() const {
    return 1;
}

QAccessibleInterface* AccessibleComboBox::child(int index) const {
    // view() creates the list if the popup has never been opened, so the one child promised by
    // childCount() exists from the start.
    return index == 0 ? QAccessible::queryAccessibleInterface(comboBox()->view()) : nullptr;
}

int AccessibleComboBox::indexOfChild(const QAccessibleInterface* child) const {
    return child != nullptr && child->object() == comboBox()->view() ? 0 : -1;
}

QStringList AccessibleComboBox::actionNames() const {
    QStringList names;
    if (widget()->isEnabled())
        names << showMenuAction() << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void AccessibleComboBox::doAction(const QString& actionName) {
    if (!widget()->isEnabled())
        return;
    // Queued, so the reader's call returns before the popup opens.
    if (actionName == showMenuAction() || actionName == pressAction())
        QMetaObject::invokeMethod(comboBox(), &QComboBox::showPopup, Qt::QueuedConnection);
    else
        QAccessibleWidget::doAction(actionName);
}
