#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

// Keeps palette roles, or the style sheet, of a widget on the desktop's colours (SystemColors), worked out
// again whenever the application's palette changes: a switch between light and dark while a window is open
// leaves nothing in the other scheme's colours. The binding lives as a child of the widget.
class SystemColorBinding : public QObject {
    Q_OBJECT
public:
    using Colour = std::function<QColor()>;

    // Sets the roles now and after every change of the application's palette. A binding made earlier for any
    // of these roles of the widget ends.
    static void bind(QWidget& widget, std::initializer_list<QPalette::ColorRole> roles, Colour colour);
    // The same for the widget's whole style sheet, which names colours of its own or the palette's
    // ("palette(link)").
    static void bindStyleSheet(QWidget& widget, std::function<QString()> styleSheet);

private:
    SystemColorBinding(QWidget& widget, std::vector<QPalette::ColorRole> roles, std::function<void()> apply);
    // Ends the bindings of the widget that `roles` (no roles: the style sheet) would set again.
    static void endEarlier(QWidget& widget, const std::vector<QPalette::ColorRole>& roles);

    QWidget& m_widget;
    // Empty for a style sheet binding.
    std::vector<QPalette::ColorRole> m_roles;
    std::function<void()> m_apply;
};
