/*
 * Connects a view's context menu and Delete key to the window model's delete and duplicate
 * operations. attach hooks up one view: a context click looks up the snippet under the pointer and
 * pops up rowMenu for it, while key presses reach eventFilter and end in deleteSelection.
 */
#include "snippets_window/SnippetRowActions.h"

#include "library/SnippetStore.h"
#include "snippets_window/SnippetRowsModel.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/SnippetsWindowSymbols.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMenu>

SnippetRowActions::SnippetRowActions(SnippetsWindowModel& model, QObject* parent)
    : QObject(parent), m_model(model) {}

QMenu* SnippetRowActions::rowMenu(const Snippet& snippet, QWidget* parent) const {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool readOnly = m_model.store().isReadOnly();
    const QUuid id = snippet.id;
    QAction* remove =
        menu->addAction(SnippetsWindowSymbols::icon(QStringLiteral("trash")), QStringLiteral("Delete"));
    remove->setEnabled(!readOnly);
    // The menu stays open after this call returns, so the actions capture the id and a copy of the
    // snippet rather than the reference.
    connect(remove, &QAction::triggered, this, [this, id] { deleteSnippet(id); });
    QAction* duplicate = menu->addAction(SnippetsWindowSymbols::icon(QStringLiteral("plus.square.on.square")),
                                         QStringLiteral("Duplicate"));
    duplicate->setEnabled(!readOnly);
    connect(duplicate, &QAction::triggered, this, [this, snippet] { m_model.duplicate(snippet); });
    return menu;
}

void SnippetRowActions::deleteSnippet(const QUuid& id) const {
    m_model.deleteSnippet(id);
}

void SnippetRowActions::deleteSelection() const {
    // The Delete key has no disabled menu item in front of it, so the read-only check is made
    // here.
    if (m_model.store().isReadOnly())
        return;
    m_model.deleteSelected();
}

void SnippetRowActions::attach(QAbstractItemView* view, const SnippetRowsModel& rows) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The rows model is captured by reference and has to outlive this connection.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view, &rows](const QPoint& position) {
        const QModelIndex index = view->indexAt(position);
        const Snippet* snippet = index.isValid() ? rows.snippetAt(index.row()) : nullptr;
        if (!snippet)
            return;
        rowMenu(*snippet, view)->popup(view->viewport()->mapToGlobal(position));
    });
    view->installEventFilter(this);
}

bool SnippetRowActions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A Delete with any modifier, including the one Qt sets for keypad keys, goes on to the
        // view. A plain one is consumed even when nothing is deleted.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            deleteSelection();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
