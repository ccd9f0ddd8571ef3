/*
 * Shows an import selection as a table of three columns and keeps no rows of its own. Reads go
 * straight to the selection, and a tick is handed to it through setData. The selection then works
 * out its conflicts again and emits rowsChanged, which returns here as dataChanged for the views.
 * The selection is held by reference, so it must outlive any use of the model.
 */
#include "import_export/ImportRowModel.h"

#include "controls/IsolatedLine.h"
#include "import_export/ImportSelection.h"
#include "platform/ui/SystemColors.h"

namespace {

// The status as drawn: the name of the snippet that holds the shortcut cannot reorder the closing quote.
QString shownStatus(const ImportPreview::Row& row) {
    QString status = row.status();
    if (row.conflict) {
        const QString quoted = QStringLiteral("“%1”");
        // Only the quoted name is swapped; a status that does not contain it passes through
        // unchanged.
        status.replace(quoted.arg(*row.conflict), quoted.arg(IsolatedLine::of(*row.conflict)));
    }
    return status;
}

} // namespace

ImportRowModel::ImportRowModel(ImportSelection& selection, QObject* parent)
    : QAbstractTableModel(parent), m_selection(selection) {
    // One tick can alter the conflicts of other rows, so the whole table is announced. The number
    // of rows is fixed once the selection is built, so no reset is needed. An empty table is left
    // out because it has no valid corner indexes.
    connect(&selection, &ImportSelection::rowsChanged, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount_ - 1));
    });
}

int ImportRowModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_selection.rows().size());
}

int ImportRowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant ImportRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ImportPreview::Row& row = m_selection.rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case snippetColumn:
            return ImportSelection::rowName(row);
        case shortcutColumn:
            return ImportSelection::keycapText(row);
        default:
            return shownStatus(row);
        }
    case Qt::CheckStateRole:
        // An empty value, unlike Unchecked, keeps the style from drawing a box in the other
        // columns.
        if (index.column() != snippetColumn)
            return {};
        return m_selection.isChosen(row) ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        switch (index.column()) {
        case snippetColumn:
            return ImportSelection::checkboxAccessibleLabel(row);
        case shortcutColumn:
            return ImportSelection::keycapText(row);
        default:
            // The plain status, without the isolation that shownStatus adds for drawing.
            return row.status();
        }
    case Qt::ForegroundRole:
        if (index.column() == snippetColumn && row.duplicate)
            return SystemColors::secondaryLabel();
        return {};
    case Qt::ToolTipRole:
        return index.column() == snippetColumn ? ImportSelection::rowName(row) : QVariant();
    case hasShortcutRole:
        return row.snippet.hasShortcut();
    case statusColorRole:
        // The first match wins: a duplicate is grey whatever else holds, a changed or conflicting
        // row is orange, and the rest are green.
        if (row.duplicate)
            return SystemColors::secondaryLabel();
        if (row.conflict || row.changed)
            return SystemColors::orange();
        return SystemColors::green();
    case changedNoteRole:
        return row.changed ? m_selection.changedNote() : QString();
    case windowsNoteRole:
        return row.windowsNote.value_or(QString());
    default:
        return {};
    }
}

bool ImportRowModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The flags turn away duplicates, which are not enabled, so a tick cannot reach them even from
    // code that skips the view.
    if (role != Qt::CheckStateRole || index.column() != snippetColumn || !(flags(index) & Qt::ItemIsEnabled))
        return false;
    const ImportPreview::Row& row = m_selection.rows().at(index.row());
    // The selection emits rowsChanged before this returns, so dataChanged has already gone out and
    // is not emitted here. The call may rewrite the rows, so the reference is not used after it.
    m_selection.setRowSelected(row.id, value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags ImportRowModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A duplicate brings nothing: its check box is off and cannot be changed.
    if (m_selection.rows().at(index.row()).duplicate)
        return Qt::ItemNeverHasChildren;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == snippetColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant ImportRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers stay empty instead of showing the base class's numbers.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case snippetColumn:
        return QStringLiteral("Snippet");
    case shortcutColumn:
        return QStringLiteral("Shortcut");
    default:
        return QStringLiteral("Status");
    }
}
