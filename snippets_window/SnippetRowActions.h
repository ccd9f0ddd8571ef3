#pragma once

#include "library/Snippet.h"

#include <QObject>

class QAbstractItemView;
class QMenu;
class QWidget;
class SnippetRowsModel;
class SnippetsWindowModel;

// What a row offers in the list and the table: its menu (Delete, Duplicate) and the Delete key, which
// deletes the selected snippet. Both do nothing in a read-only library.
class SnippetRowActions : public QObject {
    Q_OBJECT
public:
    explicit SnippetRowActions(SnippetsWindowModel& model, QObject* parent = nullptr);

    // The row menu for the snippet; its items are disabled while the library is read-only.
    QMenu* rowMenu(const Snippet& snippet, QWidget* parent) const;
    void deleteSnippet(const QUuid& id) const;
    void deleteSelection() const;

    // Gives the view the row menu on a context click on a row (none on empty space) and the Delete key.
    void attach(QAbstractItemView* view, const SnippetRowsModel& rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnippetsWindowModel& m_model;
};
