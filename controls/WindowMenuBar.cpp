#include "controls/WindowMenuBar.h"

#include "platform/UndoManager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

WindowMenuBar::WindowMenuBar(const ShellCommands& commands, UndoManager* undoManager, QWidget* parent)
    : QMenuBar(parent), m_undoManager(undoManager) {
    // Inside the window on every desktop, never moved to a global menu that X11 desktops may not show.
    setNativeMenuBar(false);
    m_fileMenu = addMenu(QStringLiteral("&File"));
    addShellCommand(m_fileMenu, commands.saveVersion);
    addShellCommand(m_fileMenu, commands.revert);
    if (!m_fileMenu->isEmpty())
        m_fileMenu->addSeparator();
    // Closing goes through the window's close event, so a window's guard asks as it does for the title bar.
    m_close = m_fileMenu->addAction(QStringLiteral("Close Window"));
    m_close->setShortcuts(QKeySequence::Close);
    connect(m_close, &QAction::triggered, this, [this] { window()->close(); });
    if (commands.settings) {
        m_fileMenu->addSeparator();
        addShellCommand(m_fileMenu, commands.settings);
    }
    if (commands.quit) {
        m_fileMenu->addSeparator();
        addShellCommand(m_fileMenu, commands.quit);
    }

    m_editMenu = addMenu(QStringLiteral("&Edit"));
    // Owned by the menu bar, not the menu: a menu is a pop-up window that can be freed on its own.
    m_undo = new QAction(undoTitle({}), this);
    m_undo->setShortcuts(QKeySequence::Undo);
    m_redo = new QAction(redoTitle({}), this);
    m_redo->setShortcuts(QKeySequence::Redo);
    m_editMenu->addActions({m_undo, m_redo});
    connect(m_undo, &QAction::triggered, this, [this] {
        if (m_undoManager && m_undoManager->canUndo())
            m_undoManager->undo();
    });
    connect(m_redo, &QAction::triggered, this, [this] {
        if (m_undoManager && m_undoManager->canRedo())
            m_undoManager->redo();
    });
    m_editMenu->addSeparator();
    m_editActions = {addEditAction(QStringLiteral("Cu&t"), QKeySequence::Cut),
                     addEditAction(QStringLiteral("&Copy"), QKeySequence::Copy),
                     addEditAction(QStringLiteral("&Paste"), QKeySequence::Paste),
                     addEditAction(QStringLiteral("&Delete"), QKeySequence::Delete)};
    m_editMenu->addSeparator();
    m_editActions.append(addEditAction(QStringLiteral("Select &All"), QKeySequence::SelectAll));

    QMenu* helpMenu = addMenu(QStringLiteral("&Help"));
    addShellCommand(helpMenu, commands.help);
    addShellCommand(helpMenu, commands.about);
    if (helpMenu->isEmpty())
        helpMenu->menuAction()->setVisible(false);

    if (m_undoManager)
        connect(m_undoManager, &UndoManager::changed, this, &WindowMenuBar::updateUndoTitles);
    updateUndoTitles();
}

QString WindowMenuBar::undoTitle(const QString& actionName) {
    return actionName.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + actionName;
}

QString WindowMenuBar::redoTitle(const QString& actionName) {
    return actionName.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + actionName;
}

void WindowMenuBar::addShellCommand(QMenu* menu, QAction* command) {
    if (command)
        menu->addAction(command);
}

QAction* WindowMenuBar::addEditAction(const QString& title, QKeySequence::StandardKey key) {
    QAction* action = m_editMenu->addAction(title);
    action->setShortcuts(key);
    // The command goes to the focused control as its own key press, so text fields, lists and tables answer
    // it as they answer the keyboard (a text field cuts, the snippet list deletes its selected row).
    connect(action, &QAction::triggered, this, [this, action, key] {
        QWidget* target = window()->focusWidget();
        const QList<QKeySequence> bindings = QKeySequence::keyBindings(key);
        if (!target || bindings.isEmpty())
            return;
        const QKeyCombination combination = bindings.constFirst()[0];
        // Off while the key goes to the control, so the key press does not come back here as the shortcut.
        action->setEnabled(false);
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
        QApplication::sendEvent(target, &release);
        action->setEnabled(true);
    });
    return action;
}

WindowMenuBar::~WindowMenuBar() {
    // A window's undo manager can still change while the window's children are freed.
    if (m_undoManager)
        disconnect(m_undoManager, nullptr, this, nullptr);
}

void WindowMenuBar::updateUndoTitles() {
    const bool canUndo = m_undoManager && m_undoManager->canUndo();
    const bool canRedo = m_undoManager && m_undoManager->canRedo();
    m_undo->setText(undoTitle(canUndo ? m_undoManager->undoActionName() : QString()));
    m_redo->setText(redoTitle(canRedo ? m_undoManager->redoActionName() : QString()));
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
}

void WindowMenuBar::addFileActions(const QList<QAction*>& actions) {
    QAction* first = m_fileMenu->actions().value(0);
    m_fileMenu->insertActions(first, actions);
    m_fileMenu->insertSeparator(first);
}
