#pragma once

#include <QString>
#include <QUuid>

class SnippetsWindowModel;
class UndoManager;

// The undo step of a run of typing in the editor, on the window's undo manager. Undoing it puts the text
// from before the run back as the draft and registers the way back, so typing interleaves with Save Version
// and the other window actions on one stack.
class TypingUndo {
public:
    static inline const QString actionName = QStringLiteral("Typing");

    static void registerStep(UndoManager& undoManager, SnippetsWindowModel& model, const QUuid& id,
                             const QString& textToRestore);
};
