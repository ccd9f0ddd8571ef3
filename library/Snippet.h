#pragma once

#include "library/SnippetJSONValue.h"
#include "platform/ShortcutModifiers.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QtGlobal>
#include <map>
#include <optional>

// One saved snippet: its text, an optional label and an optional global shortcut.
struct Snippet {
    // Modifier bits of a stored shortcut.
    static constexpr qint64 commandModifier = ShortcutModifiers::command;
    static constexpr qint64 shiftModifier = ShortcutModifiers::shift;
    static constexpr qint64 optionModifier = ShortcutModifiers::option;
    static constexpr qint64 controlModifier = ShortcutModifiers::control;
    static constexpr qint64 allModifiers = ShortcutModifiers::all;

    QUuid id;
    QString label;
    QString text;
    std::optional<qint64> keyCode;
    std::optional<qint64> modifiers;
    // Members written by other versions, kept so they are written back.
    SnippetJSONValue::Object extraFields;
    // How many members were dropped while reading (unreadable, too large or too deep).
    qint64 droppedExtraFields = 0;

    static Snippet makeNew();
    static QSet<QUuid> idsOf(const QList<Snippet>& snippets);
    // The same ids at the same places: an edit that neither added, removed nor moved a snippet.
    static bool sameIDsInOrder(const QList<Snippet>& left, const QList<Snippet>& right);

    bool hasShortcut() const;
    QString displayLabel() const;

    bool operator==(const Snippet& other) const;

    Snippet mergedForImport(const Snippet& existing, bool fromWindows) const;

    // Shortcut rules.
    std::optional<QString> shortcutValidationMessage() const;
    static std::optional<QString> shortcutValidationMessage(std::optional<qint64> keyCode,
                                                            std::optional<qint64> modifiers);
    static bool isValidCombination(qint64 keyCode, qint64 modifiers);
    // The refusal of a chord the paste keystroke uses (Ctrl+V, and Ctrl+Shift+V for terminals), part of the
    // validation above: a hot key on one would catch the program's own paste. Other modifiers on V are free.
    static std::optional<QString> pasteChordMessage(qint64 keyCode, qint64 modifiers);
    static QString keyName(qint64 keyCode);
    // The shortcut as shown, with the desktop's key names: "Ctrl+Alt+G" (Ctrl, Alt, Shift, Super, then
    // the key). Bits outside the four modifiers are ignored.
    static QString shortcutDisplayString(qint64 keyCode, qint64 modifiers);
    // The same shortcut as a screen reader says it: "Control-Alt-G".
    static QString spokenShortcut(qint64 keyCode, qint64 modifiers);
    static qint64 carbonModifiers(Qt::KeyboardModifiers flags);
    static const std::map<qint64, QString>& keyCodeNames();
};
