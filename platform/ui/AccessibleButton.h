#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

// What screen readers see of Keyquill's buttons, check boxes and menu buttons, with actions that do what a
// click does. Qt's own interface toggles a check box without a click, so a setting bound to the click never
// hears of it, and it opens a button's menu in a nested event loop, so the reader's call waits until the menu
// closes. Here every action is a click, or opens the menu, after the call has returned.
class AccessibleButton : public QAccessibleWidget {
public:
    explicit AccessibleButton(QAbstractButton* button);

    // Installs the accessibility factory once per process; later calls do nothing. Needs a QApplication.
    static void install();
    // Reads the button as a link, whose Press opens it.
    static void markAsLink(QAbstractButton& button);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    QAbstractButton* button() const;
    // The menu the button opens; none for a plain button.
    QWidget* menu() const;
};
