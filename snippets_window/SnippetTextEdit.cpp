/*
 * Runs a plain text editor whose own undo history is off, so that the Undo and Redo keys go to an
 * undo manager passed in from outside. Such a key makes two stops: event() claims it before a
 * shortcut can take it, and keyPressEvent() then acts on it. Text set by code goes through
 * replaceText(), which holds back the widget's signals so that it is not taken for typing.
 */
#include "snippets_window/SnippetTextEdit.h"

#include "platform/UndoManager.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

SnippetTextEdit::SnippetTextEdit(UndoManager& undoManager, QWidget* parent)
    : QPlainTextEdit(parent), m_undoManager(undoManager) {
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    setAccessibleName(QStringLiteral("Text to paste"));
}

void SnippetTextEdit::replaceText(const QString& text) {
    // Equal text returns early, which leaves the cursor and the selection untouched.
    if (toPlainText() == text)
        return;
    const int position = textCursor().position();
    const bool blocked = blockSignals(true);
    setPlainText(text);
    blockSignals(blocked);
    QTextCursor cursor = textCursor();
    // The document counts a closing paragraph separator, so the last valid position is
    // characterCount() - 1: a cursor at 10 with the new text "abc" gives min(10, 3) = 3.
    cursor.setPosition(std::min<int>(position, document()->characterCount() - 1));
    setTextCursor(cursor);
    // setPlainText() builds new blocks, which lack the spacing.
    applyLineSpacing();
}

void SnippetTextEdit::applyLineSpacing() {
    QTextBlockFormat spaced;
    spaced.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    // Formatting is not an edit: it must not reach the undo manager or the draft.
    const bool blocked = document()->blockSignals(true);
    cursor.mergeBlockFormat(spaced);
    document()->blockSignals(blocked);
}

bool SnippetTextEdit::event(QEvent* event) {
    // Tab types a tab, as snippets may need one; Ctrl+Tab and Ctrl+Shift+Tab leave the editor.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && (key->modifiers() & Qt::ControlModifier)) {
            const bool backwards = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            // QPlainTextEdit's own refuses to move while Tab types a tab.
            QWidget::focusNextPrevChild(!backwards);
            return true;
        }
    }
    // Accepting the override makes Qt deliver the key to this widget as a key press instead of
    // firing a shortcut bound to it.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void SnippetTextEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo)) {
        if (m_undoManager.canUndo())
            m_undoManager.undo();
        // Returns even with nothing to undo, so the key does not reach the base class.
        return;
    }
    if (event->matches(QKeySequence::Redo)) {
        if (m_undoManager.canRedo())
            m_undoManager.redo();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SnippetTextEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    emit focusChanged(true);
}

void SnippetTextEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    emit focusChanged(false);
}

void SnippetTextEdit::insertFromMimeData(const QMimeData* source) {
    // Only the plain text of what is pasted or dropped.
    if (source->hasText())
        insertPlainText(source->text());
}
