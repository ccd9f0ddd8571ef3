#pragma once

#include "app/MenuBarModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <vector>

class SnippetStore;
class StatusCenter;

// The tray menu's snippet rows as the desktop's tray reads them, one small record a snippet, kept in step
// with the library: an edit makes again only the rows it touched, and says which. Changes are taken once per
// turn of the event loop, or at once when the rows are read.
class TrayMenuRows : public QObject {
    Q_OBJECT
public:
    struct Row {
        QUuid snippetID;
        // The row's id in the exported menu; it stays while the snippet does.
        int itemID = 0;
        QString title;
        std::optional<MenuBarModel::KeyboardShortcut> shortcut;
        bool isEnabled = true;
        bool hasConflict = false;
        bool hasDraft = false;
        QString accessibilityLabel;

        // What the row was made from.
        QString label;
        std::optional<qint64> keyCode;
        std::optional<qint64> modifiers;
    };

    // `newItemID` hands out an unused id of the exported menu for each new row.
    TrayMenuRows(SnippetStore& store, StatusCenter& status, std::function<int()> newItemID,
                 QObject* parent = nullptr);

    // The rows in library order, brought up to date.
    const std::vector<Row>& rows();
    // The row of an item id; null for none.
    const Row* rowOfItem(int itemID);
    // Takes in the changes heard since the rows were last read.
    void update();

signals:
    // Rows came, went or moved.
    void layoutChanged();
    // The rows of these item ids show something else; only when the layout stayed.
    void rowsChanged(const QList<int>& itemIDs);

private:
    void requestUpdate();
    bool rowIsCurrent(const Row& row, const Snippet& snippet, bool problem, bool hasDraft) const;
    Row makeRow(const Snippet& snippet, bool problem, bool hasDraft, int itemID) const;

    SnippetStore& m_store;
    StatusCenter& m_status;
    std::function<int()> m_newItemID;
    std::vector<Row> m_rows;
    bool m_updatePending = false;
};
