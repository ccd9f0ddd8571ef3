#pragma once

#include <QAbstractTableModel>

class ImportSelection;

// The rows of an import selection as a table: the check box and name, the shortcut, the status.
class ImportRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { snippetColumn, shortcutColumn, statusColumn, columnCount_ };
    enum Role {
        hasShortcutRole = Qt::UserRole + 1,
        statusColorRole,
        // The note under a changed row's status, empty for other rows.
        changedNoteRole,
        // The Windows edition's note, empty when there is none.
        windowsNoteRole,
    };

    explicit ImportRowModel(ImportSelection& selection, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ImportSelection& m_selection;
};
