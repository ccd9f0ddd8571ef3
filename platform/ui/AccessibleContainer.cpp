/*
 * Gives plain widgets and frames an interface whose children can be filtered. The static methods
 * leave marks on widgets as dynamic properties, and the interface reads those marks at each call.
 * readChildren() is the one place that applies them, and child count, lookup by index and lookup
 * by interface all go through it, so their numbering agrees.
 */
#include "platform/ui/AccessibleContainer.h"

#include <QFocusFrame>
#include <QMenu>
#include <QWidget>

namespace {

// This mark sits on the child and is read by the parent's interface; the next one sits on the
// container itself.
const char* const hiddenProperty = "keyquillAccessibilityHidden";
const char* const oneElementProperty = "keyquillAccessibleOneElement";

QAccessibleInterface* containerInterface(const QString& className, QObject* object) {
    // Asked for each class from the most derived down: reaching QFrame or QWidget means no factory, Qt's
    // included, has an interface of its own for the widget. Qt reads those two as a frame and a filler, and
    // so do we. Windows keep theirs.
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    const bool frame = className == QLatin1String("QFrame");
    if (!frame && className != QLatin1String("QWidget"))
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Tested when the interface is made: a widget that is still without a parent at that moment
    // counts as a window and is left to Qt.
    if (widget->isWindow())
        return nullptr;
    // Qt's accessibility cache takes ownership.
    return new AccessibleContainer(widget, frame ? QAccessible::Border : QAccessible::Client);
}

} // namespace

AccessibleContainer::AccessibleContainer(QWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

void AccessibleContainer::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&containerInterface);
        return true;
    }();
    (void)installed;
}

void AccessibleContainer::hide(QWidget* widget) {
    // The mark has an effect only if the parent is read through an AccessibleContainer, so the
    // factory is installed here too. An interface that Qt made for the parent earlier stays in
    // use.
    install();
    widget->setProperty(hiddenProperty, true);
}

bool AccessibleContainer::isHidden(const QWidget* widget) {
    return widget->property(hiddenProperty).toBool();
}

void AccessibleContainer::makeOneElement(QWidget* container) {
    install();
    container->setProperty(oneElementProperty, true);
}

bool AccessibleContainer::isOneElement() const {
    return widget()->property(oneElementProperty).toBool();
}

QAccessible::Role AccessibleContainer::role() const {
    // Becomes text, to match the empty child list that readChildren() gives for such a container.
    return isOneElement() ? QAccessible::StaticText : QAccessibleWidget::role();
}

// As Qt lists a widget's children, less the hidden ones.
QList<QWidget*> AccessibleContainer::readChildren() const {
    QList<QWidget*> children;
    if (isOneElement())
        return children;
    // Windows, focus frames, menus and some of Qt's internal helpers, known by object name, are
    // skipped. Indexes count what is left: for a hidden icon, a label and a button, the label is 0
    // and the button 1.
    for (QObject* object : widget()->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child == nullptr || child->isWindow() || qobject_cast<QFocusFrame*>(child) ||
            qobject_cast<QMenu*>(child) || isHidden(child) ||
            child->objectName() == QLatin1String("qt_rubberband") ||
            child->objectName() == QLatin1String("qt_qmainwindow_extended_splitter") ||
            child->objectName() == QLatin1String("qt_spinbox_lineedit"))
            continue;
        children.append(child);
    }
    return children;
}

int AccessibleContainer::childCount() const {
    return static_cast<int>(readChildren().size());
}

QAccessibleInterface* AccessibleContainer::child(int index) const {
    // The list is built anew at each call, so an index holds only until the children or their
    // marks change.
    const QList<QWidget*> children = readChildren();
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int AccessibleContainer::indexOfChild(const QAccessibleInterface* child) const {
    // List items and other interfaces without a widget cannot be in the list. A widget that is
    // hidden or belongs elsewhere also ends up as -1, through indexOf().
    if (child == nullptr || !child->object() || !child->object()->isWidgetType())
        return -1;
    return static_cast<int>(readChildren().indexOf(static_cast<QWidget*>(child->object())));
}
