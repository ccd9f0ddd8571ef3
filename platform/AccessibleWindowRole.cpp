#include "platform/AccessibleWindowRole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    // Asked for the most derived class first. A widget that is being destroyed is a mere QWidget by then,
    // so none is made for it.
    const QMetaObject* type = object->metaObject();
    if (type->superClass() != &QWidget::staticMetaObject || className != QLatin1String(type->className()))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void AccessibleWindowRole::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&windowInterface);
        return true;
    }();
    (void)installed;
}
