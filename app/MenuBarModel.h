#pragma once

#include "library/Snippet.h"

#include <QSet>
#include <QString>
#include <QUuid>
#include <Qt>
#include <map>
#include <optional>

// The tray menu's logic without any widget: the row of a snippet, the paste-permission status and the key
// equivalent that a stored shortcut shows in the menu.
class MenuBarModel {
public:
    MenuBarModel() = delete;

    // A key equivalent: a Qt key (letters have no case) and the modifiers of the stored shortcut, with
    // command as Super (Meta) and option as Alt. The menu shows it as the shortcut's display string.
    struct KeyboardShortcut {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;

        bool operator==(const KeyboardShortcut&) const = default;
    };

    struct Row {
        // `problems`: the snippets whose shortcut could not be registered.
        Row(const Snippet& snippet, const QSet<QUuid>& problems, bool hasDraft);

        QString title;
        std::optional<KeyboardShortcut> shortcut;
        bool isEnabled;
        std::optional<QString> symbol;
        QString accessibilityLabel;
        bool hasDraft;

        bool operator==(const Row&) const = default;
    };

    struct Status {
        QString title;
        bool needsPermission;
    };

    static inline const QString conflictSymbol = QStringLiteral("exclamationmark.triangle.fill");

    // Stored key code → the named key it stands for in the menu.
    static const std::map<qint64, Qt::Key>& specialKeys();
    // None for shortcuts the menu cannot show as a key equivalent (keypad keys, input-method keys, masks
    // without command, option or control).
    static std::optional<KeyboardShortcut> keyboardShortcut(qint64 keyCode, qint64 modifiers);
};
