/*
 * Pushes a typing step onto the undo manager whose undo writes the old text back and pushes its
 * own reverse.
 */
#include "snippets_window/TypingUndo.h"

#include "platform/UndoManager.h"
#include "snippets_window/EditorBinding.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QPointer>

void TypingUndo::registerStep(UndoManager& undoManager, SnippetsWindowModel& model, const QUuid& id,
                              const QString& textToRestore) {
    QPointer<SnippetsWindowModel> guarded(&model);
    QPointer<UndoManager> undo(&undoManager);
    undoManager.registerUndo(&model, [guarded, undo, id, textToRestore] {
        if (!guarded || !undo)
            return;
        std::optional<Snippet> snippet = EditorBinding::current(guarded->store(), id);
        if (!snippet)
            return;
        const QString shown = snippet->text;
        snippet->text = textToRestore;
        guarded->applyEdit(*snippet);
        // The text shown until now goes into a new step, so undoing "ab" to "a" leaves a redo that
        // returns "ab".
        registerStep(*undo, *guarded, id, shown);
        undo->setActionName(actionName);
    });
    undoManager.setActionName(actionName);
}
