#include "platform/ui/AccessibleWindowRole.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// QMenu, QDialog, ...: "Q" and a capital letter.
bool isQtClass(const char* className) {
    return className[0] == 'Q' && className[1] >= 'A' && className[1] <= 'Z';
}

QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    // Asked for the most derived class first. A widget that is being destroyed is a mere QWidget by then,
    // so none is made for it.
    const QMetaObject* type = object->metaObject();
    if (type->superClass() != &QWidget::staticMetaObject || className != QLatin1String(type->className()))
        return nullptr;
    // Qt's own classes keep their interfaces: a menu (a window that derives from QWidget directly) made a
    // plain window would lose its items, and every highlighted item would be a child the reader cannot find.
    if (isQtClass(type->className()))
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
