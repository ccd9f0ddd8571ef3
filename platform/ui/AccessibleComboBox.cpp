#include "platform/ui/AccessibleComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace {

QAccessibleInterface* comboBoxInterface(const QString& className, QObject* object) {
    if (object == nullptr || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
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
    if (type == QAccessible::Description && comboBox()->accessibleDescription().isEmpty())
        return comboBox()->accessibleName();
    return QAccessibleWidget::text(type);
}

int AccessibleComboBox::childCount() const {
    return 1;
}

QAccessibleInterface* AccessibleComboBox::child(int index) const {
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
    if (actionName == showMenuAction() || actionName == pressAction())
        QMetaObject::invokeMethod(comboBox(), &QComboBox::showPopup, Qt::QueuedConnection);
    else
        QAccessibleWidget::doAction(actionName);
}
