/*
 * Drives a real WindowMenuBar inside a small widget and checks it through its QAction objects. The
 * tests read menu titles and shortcuts, trigger actions and look at what changed in the
 * UndoManager, the text field, the clipboard or the window. MenuWindow joins the parts: it hands
 * the commands and the optional undo manager to the menu bar and supplies the field that the edit
 * commands act on. The clipboard belongs to the whole application, so the test that uses it sets
 * it again for each row.
 */
#include "controls/WindowMenuBar.h"
#include "platform/UndoManager.h"
#include "tests/support/QStringPrinting.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Separators become "-", so one list comparison covers the order of the entries as well as their
// grouping.
QStringList titles(const QMenu* menu) {
    QStringList result;
    for (const QAction* action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

// A window that carries the menu bar above a text field, and counts the close events it accepts.
class MenuWindow : public QWidget {
public:
    explicit MenuWindow(const WindowMenuBar::ShellCommands& commands, UndoManager* undo = nullptr) {
        auto* layout = new QVBoxLayout(this);
        menuBar = new WindowMenuBar(commands, undo, this);
        layout->setMenuBar(menuBar);
        field = new QLineEdit(this);
        layout->addWidget(field);
    }

    WindowMenuBar* menuBar;
    QLineEdit* field;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->accept();
    }
};

TEST(WindowMenuBarTest, CarriesTheShellCommandsItIsGivenInMenuOrder) {
    // Declared before the windows, so the actions are destroyed after the menus that show them.
    QAction saveVersion(QStringLiteral("Save Version")), revert(QStringLiteral("Revert to Saved")),
        about(QStringLiteral("About Keyquill")), settings(QStringLiteral("Settings…")),
        help(QStringLiteral("Keyquill Help")), quit(QStringLiteral("Quit Keyquill"));
    MenuWindow full({&saveVersion, &revert, &about, &settings, &help, &quit});
    EXPECT_EQ(titles(full.menuBar->fileMenu()),
              (QStringList{"Save Version", "Revert to Saved", "-", "Close Window", "-", "Settings…", "-",
                           "Quit Keyquill"}));
    const QList<QAction*> menus = full.menuBar->actions();
    // An assertion that stops the test, because menus[2] would be out of range in a shorter list.
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(titles(menus[2]->menu()), (QStringList{"Keyquill Help", "About Keyquill"}));

    // A window without the version commands (the settings window) has no empty places for them.
    MenuWindow partial({.about = &about, .settings = &settings, .help = &help, .quit = &quit});
    EXPECT_EQ(titles(partial.menuBar->fileMenu()),
              (QStringList{"Close Window", "-", "Settings…", "-", "Quit Keyquill"}));

    QAction newSnippet(QStringLiteral("New Snippet"));
    // Added actions go to the front with a separator of their own; the first three entries are
    // enough to show that.
    partial.menuBar->addFileActions({&newSnippet});
    EXPECT_EQ(titles(partial.menuBar->fileMenu()).mid(0, 3),
              (QStringList{"New Snippet", "-", "Close Window"}));
}

TEST(WindowMenuBarTest, UndoAndRedoAreNamedAfterTheUndoManagersActions) {
    UndoManager undo;
    MenuWindow window({}, &undo);
    QAction* undoAction = window.menuBar->undoAction();
    QAction* redoAction = window.menuBar->redoAction();
    EXPECT_EQ(undoAction->text(), QStringLiteral("Undo"));
    EXPECT_FALSE(undoAction->isEnabled());
    EXPECT_FALSE(redoAction->isEnabled());

    int value = 1;
    // The undo step registers its inverse, as every step does, which names the redo.
    undo.registerUndo(&value, [&] {
        value = 1;
        undo.registerUndo(&value, [&] { value = 2; });
    });
    undo.setActionName(QStringLiteral("Delete Snippet"));
    value = 2;
    EXPECT_EQ(undoAction->text(), QStringLiteral("Undo Delete Snippet"));
    EXPECT_TRUE(undoAction->isEnabled());

    undoAction->trigger();
    EXPECT_EQ(value, 1);
    EXPECT_EQ(undoAction->text(), QStringLiteral("Undo"));
    EXPECT_FALSE(undoAction->isEnabled());
    EXPECT_EQ(redoAction->text(), QStringLiteral("Redo Delete Snippet"));
    EXPECT_TRUE(redoAction->isEnabled());

    // An unnamed step is offered as plain Undo.
    undo.registerUndo(&value, [] {});
    // The name given to the earlier step must not carry over to this one.
    EXPECT_EQ(undoAction->text(), QStringLiteral("Undo"));
    EXPECT_TRUE(undoAction->isEnabled());
}

TEST(WindowMenuBarTest, EditCommandsUseTheLinuxKeyBindings) {
    MenuWindow window({});
    const QList<QAction*>& edit = window.menuBar->editActions();
    ASSERT_EQ(edit.size(), 5);
    const auto binding = [](const QAction* action) {
        // PortableText gives the same key names in every locale, so the strings below can be
        // fixed.
        return action->shortcut().toString(QKeySequence::PortableText);
    };
    EXPECT_EQ(binding(window.menuBar->undoAction()), QStringLiteral("Ctrl+Z"));
    // An action can hold several shortcuts and shortcut() returns just the first, so redo and
    // close are searched for the wanted one.
    EXPECT_TRUE(
        window.menuBar->redoAction()->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))));
    EXPECT_EQ(binding(edit[0]), QStringLiteral("Ctrl+X"));
    EXPECT_EQ(binding(edit[1]), QStringLiteral("Ctrl+C"));
    EXPECT_EQ(binding(edit[2]), QStringLiteral("Ctrl+V"));
    EXPECT_EQ(binding(edit[3]), QStringLiteral("Del"));
    EXPECT_EQ(binding(edit[4]), QStringLiteral("Ctrl+A"));
    EXPECT_TRUE(window.menuBar->closeAction()->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+W"))));
}

TEST(WindowMenuBarTest, EditCommandsActOnTheFocusedTextField) {
    struct Case {
        const char* name;
        // Index into editActions(), so the order of that list is part of what is tested.
        int action; // Cut, Copy, Paste, Delete, Select All
        bool selectAllFirst;
        QString expectedText;
        QString expectedSelection;
        QString expectedClipboard;
    };
    const std::vector<Case> cases = {
        {"select all", 4, false, "hello", "hello", "before"},
        {"cut", 0, true, "", "", "hello"},
        {"copy", 1, true, "hello", "hello", "hello"},
        {"paste", 2, true, "before", "", "before"},
        {"delete", 3, true, "", "", "before"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        MenuWindow window({});
        window.show();
        // The field gets keyboard focus only in an active window, and the edit commands look for
        // the focused field.
        QApplication::setActiveWindow(&window);
        window.field->setText(QStringLiteral("hello"));
        window.field->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The "select all" row skips this, so its final selection can come from the action alone.
        // For "paste", the selected "hello" is replaced by the clipboard's "before", which leaves
        // no selection.
        if (row.selectAllFirst)
            window.field->selectAll();
        window.menuBar->editActions()[row.action]->trigger();
        EXPECT_EQ(window.field->text(), row.expectedText);
        EXPECT_EQ(window.field->selectedText(), row.expectedSelection);
        EXPECT_EQ(QApplication::clipboard()->text(), row.expectedClipboard);
    }
}

TEST(WindowMenuBarTest, CloseWindowClosesThroughTheWindowsCloseEvent) {
    MenuWindow window({});
    window.show();
    window.menuBar->closeAction()->trigger();
    // Hiding the window directly would also make it invisible but would leave this count at 0.
    EXPECT_EQ(window.closes, 1);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
