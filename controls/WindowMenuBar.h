#pragma once

#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>

class QAction;
class QMenu;
class UndoManager;

// The menu bar a program window carries, since the desktop has no application-wide one: the shell's menu
// commands (its own actions, so their shortcuts and enabled states stay the shell's) and an Edit menu that
// acts on the window's focus and its undo manager.
class WindowMenuBar : public QMenuBar {
    Q_OBJECT
public:
    // The shell's commands; a missing one is left out.
    struct ShellCommands {
        QAction* saveVersion = nullptr;
        QAction* revert = nullptr;
        QAction* about = nullptr;
        QAction* settings = nullptr;
        QAction* help = nullptr;
        QAction* quit = nullptr;
    };

    // `undoManager` may be null (Undo and Redo stay disabled) and may go before the menu bar.
    WindowMenuBar(const ShellCommands& commands, UndoManager* undoManager, QWidget* parent = nullptr);
    ~WindowMenuBar() override;

    // Puts the window's own file commands (New Snippet, Import, Export) at the top of the File menu.
    void addFileActions(const QList<QAction*>& actions);
    QMenu* fileMenu() const { return m_fileMenu; }
    QAction* closeAction() const { return m_close; }
    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    // Cut, Copy, Paste, Delete and Select All, in menu order.
    const QList<QAction*>& editActions() const { return m_editActions; }

    // "Undo" or "Undo Delete Snippet", after the manager's action name.
    static QString undoTitle(const QString& actionName);
    static QString redoTitle(const QString& actionName);

private:
    void addShellCommand(QMenu* menu, QAction* command);
    QAction* addEditAction(const QString& title, QKeySequence::StandardKey key);
    void updateUndoTitles();

    QPointer<UndoManager> m_undoManager;
    QMenu* m_fileMenu;
    QMenu* m_editMenu;
    QAction* m_close;
    QAction* m_undo;
    QAction* m_redo;
    QList<QAction*> m_editActions;
};
