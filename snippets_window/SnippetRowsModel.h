#pragma once

#include "library/Snippet.h"

#include <QAbstractTableModel>
#include <optional>

class SnippetsWindowModel;
class StatusCenter;

// The Snippets window's rows (the window model's filtered rows, with their saved text) for the sidebar list
// and the table: one row per snippet, the four table columns (the name alone for the list), and the roles the
// row delegate paints from.
class SnippetRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nameColumn, shortcutColumn, textColumn, lengthColumn, columnCount_ };
    enum Role {
        idRole = Qt::UserRole + 1,
        hasDraftRole,
        // The shortcut's problem text, or an invalid variant when it has none.
        warningRole,
        keycapTextRole,
        keycapIsSetRole,
        // "snippets.row." and the id in upper case, by which automation finds the row.
        identifierRole,
    };

    static inline const QString noShortcutText = QStringLiteral("No shortcut");

    // The list shows the name column only. A list view is read by screen readers as a grid of every column
    // its model has, so the list's model has only the one it shows.
    enum class Shape { table, list };

    SnippetRowsModel(SnippetsWindowModel& model, Shape shape, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The row of the snippet, or -1 when it is not listed.
    int rowOf(const QUuid& id) const;
    const Snippet* snippetAt(int row) const;

    // The problem of a snippet's shortcut, by the board's sets: invalid before duplicate before conflicted.
    static std::optional<QString> shortcutWarning(const QUuid& id, const StatusCenter& board);
    // The spoken description of a row: name, shortcut, and whether it has unsaved changes.
    static QString rowAccessibilityLabel(const Snippet& snippet, bool hasDraft, const StatusCenter& board);
    static QString spokenShortcut(const Snippet& snippet, const StatusCenter& board);
    // The keycap text: the display string when key code and modifiers are both present.
    static QString keycapText(const Snippet& snippet);
    // The text up to its first line break.
    static QString firstLine(const QString& text);

private:
    bool hasDraft(const Snippet& snippet) const;
    void resetRows();
    void refreshAll();

    SnippetsWindowModel& m_model;
    const int m_columnCount;
};
