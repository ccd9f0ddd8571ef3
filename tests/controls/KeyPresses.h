#pragma once

#include "platform/KeyPositionTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <optional>

// A key press as the platform delivers it to the focused widget of the active window: first the shortcut
// override, which lets menus and actions claim the key, then, unless one did, the key press with the X11
// keycode of `keyCode` (a stored key code) as its native scan code. Answers whether a shortcut ran.
inline bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers,
                     std::optional<int> keyCode = std::nullopt) {
    QWidget* target =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : QApplication::activeWindow();
    if (target == nullptr)
        return false;
    if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers))
        return true;
    const int scanCode = keyCode ? KeyPositionTable::x11KeyCode(*keyCode).value_or(0) : 0;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, quint32(scanCode), 0, 0);
    QApplication::sendEvent(target, &press);
    return false;
}
