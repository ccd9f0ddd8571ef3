/*
 * Presents the rows of SnippetListState to Qt's views, as one column for the list or several for
 * the table. It keeps no rows of its own: each request reads the current list, the drafts and the
 * status board. A change of the rows arrives as filteredRowsChanged and resets the model, while a
 * change of drafts or problem sets only repaints through dataChanged, which leaves the views'
 * selection alone. The custom roles feed SnippetRowDelegate, and the standard roles serve plain
 * cells, tooltips and screen readers.
 */
#include "snippets_window/SnippetRowsModel.h"

#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/UnicodeText.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QLocale>

SnippetRowsModel::SnippetRowsModel(SnippetsWindowModel& model, Shape shape, QObject* parent)
    : QAbstractTableModel(parent), m_model(model), m_columnCount(shape == Shape::list ? 1 : columnCount_) {
    connect(&model.list(), &SnippetListState::filteredRowsChanged, this, &SnippetRowsModel::resetRows);
    // Drafts and the board's problem sets change what the rows show without changing the rows.
    connect(&model, &SnippetsWindowModel::changed, this, &SnippetRowsModel::refreshAll);
    StatusCenter& board = model.statusCenter();
    connect(&board, &StatusCenter::conflictedSnippetIDsChanged, this, &SnippetRowsModel::refreshAll);
    connect(&board, &StatusCenter::duplicateShortcutIDsChanged, this, &SnippetRowsModel::refreshAll);
    connect(&board, &StatusCenter::invalidShortcutIDsChanged, this, &SnippetRowsModel::refreshAll);
}

// The table is flat, so an index that is itself a row has no children.
int SnippetRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_model.list().rowCount());
}

int SnippetRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columnCount;
}

// The pointer leads into the list's current snippets, so use it at once and do not keep it past
// the next refilter. A row out of range gives null.
const Snippet* SnippetRowsModel::snippetAt(int row) const {
    const SnippetListState& list = m_model.list();
    return row >= 0 && row < list.rowCount() ? &list.row(row) : nullptr;
}

int SnippetRowsModel::rowOf(const QUuid& id) const {
    return int(m_model.list().rowOf(id));
}

bool SnippetRowsModel::hasDraft(const Snippet& snippet) const {
    return m_model.store().drafts().draft(snippet.id).has_value();
}

QVariant SnippetRowsModel::data(const QModelIndex& index, int role) const {
    const Snippet* snippet = snippetAt(index.row());
    if (!snippet)
        return {};
    const StatusCenter& board = m_model.statusCenter();
    // These roles answer the same for every column, so the delegate can ask for the warning or
    // keycap through the sidebar's only column.
    switch (role) {
    case idRole:
        return snippet->id;
    case hasDraftRole:
        return hasDraft(*snippet);
    case warningRole:
        if (const std::optional<QString> warning = shortcutWarning(snippet->id, board))
            return *warning;
        return {};
    case keycapTextRole:
        return keycapText(*snippet);
    case keycapIsSetRole:
        return snippet->hasShortcut();
    case identifierRole:
        return QStringLiteral("snippets.row.") + snippet->id.toString(QUuid::WithoutBraces).toUpper();
    default:
        break;
    }
    switch (index.column()) {
    case nameColumn:
        if (role == Qt::DisplayRole)
            return snippet->displayLabel();
        if (role == Qt::AccessibleTextRole)
            return rowAccessibilityLabel(*snippet, hasDraft(*snippet), board);
        break;
    case shortcutColumn:
        if (role == Qt::AccessibleTextRole)
            return spokenShortcut(*snippet, board);
        // Hovering over the rest of the shortcut cell thus shows the same warning as its icon
        // does.
        if (role == Qt::ToolTipRole)
            return data(index, warningRole);
        break;
    case textColumn:
        if (role == Qt::DisplayRole)
            return firstLine(snippet->text);
        // Hidden from screen readers: the name cell already describes the row.
        if (role == Qt::AccessibleTextRole)
            return QString();
        break;
    case lengthColumn:
        // The shown number follows the user's locale, such as 1,234 in English, while the spoken
        // one below has no group separators.
        if (role == Qt::DisplayRole)
            return QLocale().toString(qint64(UnicodeText::characterCount(snippet->text)));
        if (role == Qt::AccessibleTextRole)
            return QStringLiteral("%1 characters").arg(UnicodeText::characterCount(snippet->text));
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

QVariant SnippetRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case nameColumn:
        return QStringLiteral("Name");
    case shortcutColumn:
        return QStringLiteral("Shortcut");
    case textColumn:
        return QStringLiteral("Text");
    case lengthColumn:
        return QStringLiteral("Length");
    default:
        return {};
    }
}

// A snippet can be in several of these sets but shows one warning: invalid comes before duplicate,
// and duplicate before a failed registration.
std::optional<QString> SnippetRowsModel::shortcutWarning(const QUuid& id, const StatusCenter& board) {
    if (board.invalidShortcutIDs().contains(id))
        return QStringLiteral("This shortcut can't be used — record it again");
    if (board.duplicateShortcutIDs().contains(id))
        return QStringLiteral("Another snippet already uses this shortcut");
    if (board.conflictedSnippetIDs().contains(id))
        return QStringLiteral("Shortcut failed to register — it may be taken by another app");
    return std::nullopt;
}

QString SnippetRowsModel::spokenShortcut(const Snippet& snippet, const StatusCenter& board) {
    return SnippetsWindowModel::spokenShortcut(snippet, board.conflictedSnippetIDs().contains(snippet.id),
                                               board.invalidShortcutIDs().contains(snippet.id),
                                               board.duplicateShortcutIDs().contains(snippet.id));
}

// Puts everything the row shows by icons into one sentence, for example "Greeting, shortcut", the
// spoken shortcut and then ", Unsaved changes" for a draft.
QString SnippetRowsModel::rowAccessibilityLabel(const Snippet& snippet, bool hasDraft,
                                                const StatusCenter& board) {
    QString label = snippet.displayLabel() + QStringLiteral(", shortcut ") + spokenShortcut(snippet, board);
    if (hasDraft)
        label += QStringLiteral(", Unsaved changes");
    return label;
}

QString SnippetRowsModel::keycapText(const Snippet& snippet) {
    // A key code without modifiers, or the reverse, counts as no shortcut here.
    if (!snippet.keyCode || !snippet.modifiers)
        return noShortcutText;
    return Snippet::shortcutDisplayString(*snippet.keyCode, *snippet.modifiers);
}

QString SnippetRowsModel::firstLine(const QString& text) {
    // Line breaks always stand alone as characters, so the first one in the text ends the first line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A break at index 2 gives the first two code units and a break at index 0 an empty
        // string. Text without a break is returned whole.
        if (UnicodeText::isLineBreak(text[i].unicode()))
            return text.left(i);
    }
    return text;
}

// The list has already changed when its signal arrives, so there is nothing to do between the two
// calls. A reset makes views drop their selection and current index, which then have to be set
// again from the list state.
void SnippetRowsModel::resetRows() {
    beginResetModel();
    endResetModel();
}

void SnippetRowsModel::refreshAll() {
    // Without rows the last index would be row -1, which is no valid range to announce.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_columnCount - 1));
}
