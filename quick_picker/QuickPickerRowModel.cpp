/*
 * Serves a chosen part of the library as a flat list: a row number picks an entry of
 * `m_positions`, and that entry picks the snippet in `m_library`. `setRows` replaces both
 * together, while the problem state is read from the status center on each request. The model
 * sends no signal when that state changes, so a view shows it only when it asks for the data
 * again. The status center is held by reference and must outlive the model.
 */
#include "quick_picker/QuickPickerRowModel.h"

#include "hotkeys/SpokenShortcut.h"
#include "library/StatusCenter.h"

QuickPickerRowModel::QuickPickerRowModel(const StatusCenter& statusCenter, QObject* parent)
    : QAbstractListModel(parent), m_statusCenter(statusCenter) {}

// The list and its positions change within one reset because a position means nothing without its
// own list. With positions {2, 5}, row 1 is the snippet at index 5. The positions are not checked
// here, so each must be a valid index into `library`.
void QuickPickerRowModel::setRows(const QList<Snippet>& library, std::vector<qsizetype> positions) {
    beginResetModel();
    m_library = library;
    m_positions = std::move(positions);
    endResetModel();
}

QString QuickPickerRowModel::rowDescription(const Snippet& snippet) const {
    return snippet.displayLabel() + QStringLiteral(", shortcut ") +
           SpokenShortcut::forSnippet(snippet, m_statusCenter.conflictedSnippetIDs().contains(snippet.id),
                                      m_statusCenter.invalidShortcutIDs().contains(snippet.id),
                                      m_statusCenter.duplicateShortcutIDs().contains(snippet.id));
}

bool QuickPickerRowModel::hasProblem(const QUuid& id) const {
    return m_statusCenter.conflictedSnippetIDs().contains(id) ||
           m_statusCenter.invalidShortcutIDs().contains(id) ||
           m_statusCenter.duplicateShortcutIDs().contains(id);
}

QString QuickPickerRowModel::shortcutText(const Snippet& snippet) {
    // Both parts must be present; the dereferences below rely on this test.
    if (!snippet.keyCode || !snippet.modifiers)
        return SpokenShortcut::noShortcut;
    return Snippet::shortcutDisplayString(*snippet.keyCode, *snippet.modifiers);
}

int QuickPickerRowModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_positions.size());
}

QVariant QuickPickerRowModel::data(const QModelIndex& index, int role) const {
    // `snippetAt` indexes `m_positions` without a check, so a row past the end has to be turned
    // away here.
    if (!index.isValid() || index.row() >= snippetCount())
        return {};
    const Snippet& snippet = snippetAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return snippet.displayLabel();
    case Qt::AccessibleTextRole:
        return rowDescription(snippet);
    case shortcutTextRole:
        return shortcutText(snippet);
    case hasProblemRole:
        return hasProblem(snippet.id);
    default:
        return {};
    }
}

QVariant QuickPickerRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The single column's identifier; the header itself is never shown.
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnIdentifier;
    return {};
}
