#pragma once

#include <QPlainTextEdit>
#include <functional>

class UndoManager;

// The editor's text: plain text only, with its lines spaced out. Undo and Redo go to the window's undo
// manager, where the editor records the typing, so one Ctrl+Z undoes in the order the user worked.
class SnippetTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qreal lineSpacing = 5;

    SnippetTextEdit(UndoManager& undoManager, QWidget* parent = nullptr);

    // Replaces the whole text, keeping the cursor where it was as far as the new text allows.
    void replaceText(const QString& text);
    // Spaces every line of the document; new lines take the spacing of the line they were split from.
    void applyLineSpacing();

signals:
    void focusChanged(bool focused);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    UndoManager& m_undoManager;
};
