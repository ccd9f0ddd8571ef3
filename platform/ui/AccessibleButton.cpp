/*
 * Replaces Qt's accessibility interface for push buttons, tool buttons, check boxes and radio
 * buttons. Once install() has registered buttonInterface() as a factory, Qt calls it when such a
 * widget's interface is first needed. Role, state, name and child are read from the live widget at
 * each call, so later changes to the button show without any update here. The button's menu, if it
 * has one, shapes the role, the popup state, the single child and what doAction() queues.
 */
#include "platform/ui/AccessibleButton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

// A null result hands the request on to other factories and then to the base class names. A
// subclass "Foo" of QPushButton is therefore answered at "Foo" already. The interface returned
// belongs to Qt's accessibility cache, which deletes it along with the button.
QAccessibleInterface* buttonInterface(const QString& className, QObject* object) {
    // Asked for the most derived class first; a class of its own that brings its interface keeps it.
    if (object == nullptr || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (button == nullptr)
        return nullptr;
    // Other kinds of QAbstractButton keep Qt's reading, as role() and menu() tell just these four
    // apart.
    const bool known = qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button) ||
                       qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    if (!known)
        return nullptr;
    return new AccessibleButton(button);
}

// Name of the dynamic property that markAsLink() sets and role() reads.
const char* const linkProperty = "keyquillLink";

// "&Save" reads "Save"; "&&" is a plain ampersand.
QString withoutMnemonic(const QString& text) {
    QString plain;
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index] == QLatin1Char('&')) {
            // Steps past the ampersand, so the character after it is copied without being tested:
            // "R&&D &x" gives "R&D x". An ampersand at the very end has nothing after it and is
            // dropped.
            if (++index >= text.size())
                break;
        }
        plain.append(text[index]);
    }
    return plain;
}

} // namespace

AccessibleButton::AccessibleButton(QAbstractButton* button) : QAccessibleWidget(button) {}

void AccessibleButton::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&buttonInterface);
        return true;
    }();
    (void)installed;
}

void AccessibleButton::markAsLink(QAbstractButton& button) {
    // The mark lives on the widget, so it works whether or not the button's interface has been
    // made yet.
    button.setProperty(linkProperty, true);
}

QAbstractButton* AccessibleButton::button() const {
    // The cast holds because the constructor accepts nothing but a QAbstractButton.
    return static_cast<QAbstractButton*>(widget());
}

QWidget* AccessibleButton::menu() const {
    if (auto* push = qobject_cast<QPushButton*>(button()))
        return push->menu();
    if (auto* tool = qobject_cast<QToolButton*>(button()))
        return tool->menu();
    return nullptr;
}

// The order of the tests decides. A menu outranks the link mark, and the link mark outranks being
// checkable, so a checkable button marked as a link still reads as a link.
QAccessible::Role AccessibleButton::role() const {
    if (qobject_cast<QCheckBox*>(button()))
        return QAccessible::CheckBox;
    if (qobject_cast<QRadioButton*>(button()))
        return QAccessible::RadioButton;
    if (menu() != nullptr) {
        auto* tool = qobject_cast<QToolButton*>(button());
        // MenuButtonPopup gives the arrow a part of its own beside the button; the other popup
        // modes, and a push button with a menu, read as one menu button.
        return tool && tool->popupMode() == QToolButton::MenuButtonPopup ? QAccessible::ButtonDropDown
                                                                         : QAccessible::ButtonMenu;
    }
    if (button()->property(linkProperty).toBool())
        return QAccessible::Link;
    // A checkable button that excludes its siblings behaves as a radio button, any other checkable
    // one as a check box.
    if (button()->isCheckable())
        return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    return QAccessible::Button;
}

QAccessible::State AccessibleButton::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    QAbstractButton* b = button();
    state.checkable = b->isCheckable();
    state.checked = b->isChecked();
    // isChecked() is true for a partly checked box as well, so this flag is what tells the two
    // apart.
    if (auto* box = qobject_cast<QCheckBox*>(b); box && box->checkState() == Qt::PartiallyChecked)
        state.checkStateMixed = true;
    state.pressed = b->isDown();
    if (auto* push = qobject_cast<QPushButton*>(b); push && push->isDefault())
        state.defaultButton = true;
    state.hasPopup = menu() != nullptr;
    return state;
}

// The name comes from the accessible name, then the caption, then the tooltip, which names a
// button that shows only an icon.
QString AccessibleButton::text(QAccessible::Text type) const {
    if (type != QAccessible::Name)
        return QAccessibleWidget::text(type);
    if (!button()->accessibleName().isEmpty())
        return button()->accessibleName();
    const QString shown = withoutMnemonic(button()->text());
    return shown.isEmpty() ? button()->toolTip() : shown;
}

// The menu is the button's child, so a reader finds its items before it opens.
int AccessibleButton::childCount() const {
    return menu() != nullptr ? 1 : 0;
}

// The menu is at index 0 here, in childCount() and in indexOfChild(); the three must agree, or a
// reader walking the tree loses its place.
QAccessibleInterface* AccessibleButton::child(int index) const {
    if (index != 0 || menu() == nullptr)
        return nullptr;
    return QAccessible::queryAccessibleInterface(menu());
}

int AccessibleButton::indexOfChild(const QAccessibleInterface* child) const {
    return child != nullptr && menu() != nullptr && child->object() == menu() ? 0 : -1;
}

// A disabled button offers no action of its own, matching the early return in doAction(). The base
// class adds its general ones, such as taking the focus.
QStringList AccessibleButton::actionNames() const {
    QStringList names;
    if (widget()->isEnabled()) {
        if (menu() != nullptr)
            names << showMenuAction();
        names << (button()->isCheckable() ? toggleAction() : pressAction());
    }
    return names + QAccessibleWidget::actionNames();
}

void AccessibleButton::doAction(const QString& actionName) {
    if (!widget()->isEnabled())
        return;
    auto* push = qobject_cast<QPushButton*>(button());
    auto* tool = qobject_cast<QToolButton*>(button());
    // A click on a menu button opens its menu, unless the button has a part of its own for that.
    const bool clickOpensMenu =
        menu() != nullptr && (push != nullptr || (tool && tool->popupMode() == QToolButton::InstantPopup));
    // For a tool button in MenuButtonPopup mode, ShowMenu opens the menu while Press falls through
    // to click(); in InstantPopup mode both open the menu. Press and Toggle are treated alike,
    // since click() also flips a checkable button. A queued call is dropped if the button is
    // destroyed first.
    const bool opensMenu = actionName == showMenuAction() ||
                           (clickOpensMenu && (actionName == pressAction() || actionName == toggleAction()));
    // Queued: the reader's call returns first, and a dialog or menu that opens next never holds it.
    if (opensMenu && push != nullptr)
        QMetaObject::invokeMethod(push, &QPushButton::showMenu, Qt::QueuedConnection);
    else if (opensMenu && tool != nullptr)
        QMetaObject::invokeMethod(tool, &QToolButton::showMenu, Qt::QueuedConnection);
    else if (actionName == pressAction() || actionName == toggleAction())
        QMetaObject::invokeMethod(button(), &QAbstractButton::click, Qt::QueuedConnection);
    else
        QAccessibleWidget::doAction(actionName);
}
