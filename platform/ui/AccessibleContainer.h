#pragma once

#include <QAccessibleWidget>

// What screen readers see of Keyquill's plain containers (widgets that Qt reads with its generic interface):
// their children, less the pictures and captions that only decorate (icons, bullets, step numbers, key hints)
// and that readers should never stop on. A container made one element reads as one text, its label, as a
// summary tile does.
class AccessibleContainer : public QAccessibleWidget {
public:
    explicit AccessibleContainer(QWidget* widget, QAccessible::Role role = QAccessible::Client);

    // Installs the accessibility factory once per process; later calls do nothing. Needs a QApplication.
    static void install();
    // Leaves `widget` out of the tree readers walk; what it shows stays drawn.
    static void hide(QWidget* widget);
    static bool isHidden(const QWidget* widget);
    // Reads `container` as one text, its accessible name, with its children (present and later) left out.
    static void makeOneElement(QWidget* container);

    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    bool isOneElement() const;
    QList<QWidget*> readChildren() const;
};
