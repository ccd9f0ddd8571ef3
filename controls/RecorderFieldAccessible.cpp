/*
 * Gives Qt's accessibility layer a button interface for a RecorderField, through a factory
 * installed once. The texts are read from the field at each request, and the press action calls
 * the same press() as a click.
 */
#include "controls/RecorderFieldAccessible.h"

#include "controls/RecorderField.h"

namespace {

QAccessibleInterface* makeInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("RecorderField") && object->isWidgetType())
        return new RecorderFieldAccessible(static_cast<RecorderField*>(object));
    // Null leaves other objects to Qt's remaining factories.
    return nullptr;
}

} // namespace

RecorderFieldAccessible::RecorderFieldAccessible(RecorderField* field)
    : QAccessibleWidget(field, QAccessible::Button) {}

void RecorderFieldAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

QString RecorderFieldAccessible::text(QAccessible::Text type) const {
    if (type == QAccessible::Value)
        return field()->accessibleValue();
    // Qt's bridge passes no value of a button, so readers hear it with the description.
    if (type == QAccessible::Description) {
        const QString help = QAccessibleWidget::text(type);
        const QString value = field()->accessibleValue();
        // With "Ctrl+Alt+G" shown, the description reads "Ctrl+Alt+G. Press to record a key
        // combination"; without a value there is no stray full stop in front.
        return value.isEmpty() ? help : value + QStringLiteral(". ") + help;
    }
    return QAccessibleWidget::text(type);
}

QStringList RecorderFieldAccessible::actionNames() const {
    return {pressAction()};
}

void RecorderFieldAccessible::doAction(const QString& actionName) {
    // Other action names are ignored.
    if (actionName == pressAction())
        field()->press();
}

RecorderField* RecorderFieldAccessible::field() const {
    return static_cast<RecorderField*>(widget());
}
