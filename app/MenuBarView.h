#pragma once

#include "app/MenuBarModel.h"
#include "app/MenuItemText.h"

#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <vector>

class AppUpdater;
class QAction;
class QStyle;
class SnippetStore;
class SnippetsWindowModel;
class StatusCenter;
class WindowRequests;

// The tray icon's menu: paste problems and the paste permission, every snippet (choosing one pastes it into
// the window the user was typing in), a note on unsaved drafts, and the program's windows. It is rebuilt
// whenever the library, the status board, the Snippets window model or the updater changes: once per turn
// of the event loop however many changes came, or sooner when the menu is read or opened.
//
// The snippet rows are made only when the menu is read or opened, and let go a while after it closes: a
// row costs over a kilobyte, so a large library would otherwise keep megabytes for a menu that is rarely
// open. A desktop's tray asks for them by announcing that it is about to show the menu.
//
// Every label shows as written, in the menu Qt draws and in the copy the desktop's tray draws. The tray's
// copy needs other item texts (MenuItemText); when the tray takes the menu after its items were made, they
// change over the next time the menu is read or opens.
//
// Key equivalents are text in the item (after a tab, in the menu's shortcut column) while Qt draws the menu,
// never real shortcuts there: the snippets' shortcuts are global hot keys, and the commands' bindings belong
// to the windows. The desktop's tray gets them as each item's "shortcut" property, which Qt exports from the
// action's shortcut; the exported menu is never shown by Qt, so those shortcuts never fire.
//
// A desktop's tray that reads the menu over D-Bus gets it from DBusMenuExporter instead: the items other than
// the snippet rows (`entries`) and the rows of TrayMenuRows, which never need the rows made here.
class MenuBarView : public QObject {
    Q_OBJECT
public:
    static inline const QString readyTitle = QStringLiteral("Ready to paste");
    static inline const QString needsPermissionTitle = QStringLiteral("Turn on paste permission…");
    static inline const QString emptyLibraryTitle = QStringLiteral("No snippets yet");
    static inline const QString newSnippetTitle = QStringLiteral("New Snippet…");
    static inline const QString snippetsTitle = QStringLiteral("Snippets…");
    static inline const QString statisticsTitle = QStringLiteral("Statistics…");
    static inline const QString importExportTitle = QStringLiteral("Import & Export");
    static inline const QString importTitle = QStringLiteral("Import…");
    static inline const QString exportTitle = QStringLiteral("Export…");
    static inline const QString settingsTitle = QStringLiteral("Settings…");
    static inline const QString helpTitle = QStringLiteral("Keyquill Help");
    static inline const QString aboutTitle = QStringLiteral("About Keyquill");
    static inline const QString checkForUpdatesTitle = QStringLiteral("Check for Updates…");
    static inline const QString quitTitle = QStringLiteral("Quit Keyquill");
    static inline const QString settingsSymbol = QStringLiteral("gearshape");
    static inline const QString draftSymbol = QStringLiteral("pencil");
    static inline const QKeySequence newSnippetKeys{QStringLiteral("Ctrl+N")};
    static inline const QKeySequence settingsKeys{QStringLiteral("Ctrl+,")};
    static inline const QKeySequence quitKeys{QStringLiteral("Ctrl+Q")};

    // The window commands post to `requests`.
    MenuBarView(SnippetStore& store, StatusCenter& status, SnippetsWindowModel& model, AppUpdater& updater,
                WindowRequests& requests, QObject* parent = nullptr);
    ~MenuBarView() override;

    // The menu, brought up to date.
    QMenu& content();
    // The status row's text, which the tray item's tooltip shows too.
    QString statusText() const;
    // The menu as it stands, for the tray to show; it is brought up to date before it opens.
    QMenu& menu() { return *m_menu; }
    // An item of the menu as the desktop's tray gets it, other than a snippet row.
    struct Entry {
        enum class Kind { item, separator, snippetRows };
        Kind kind = Kind::item;
        // What choosing the item triggers; a submenu's action.
        QAction* action = nullptr;
        QString title;
        QKeySequence keys;
        std::vector<Entry> children;
    };
    // The menu's items in order, brought up to date; a `snippetRows` entry stands where the rows go.
    const std::vector<Entry>& entries();
    // A snippet row's icon: the orange warning of a shortcut that could not be registered and the draft mark.
    static QIcon rowIcon(bool hasConflict, bool hasDraft);
    // The note on `count` snippets with unsaved drafts; empty for none.
    static QString draftsNote(qsizetype count);

    void pasteSnippet(const QUuid& id);
    void turnOnPastePermission();
    void newSnippet();
    void openSnippets();
    void openStatistics();
    void openSettings();
    void openHelp();
    void quit();

    // Replaceable operations, live by default; the Quick Picker and the paste come from the composition root.
    std::function<void()> orderOutQuickPicker;
    std::function<bool()> quickPickerIsKeyWindow;
    // Pastes a snippet of the library and counts the use, as the Quick Picker does.
    std::function<void(const QUuid& id, SnippetStore& store)> paste;
    std::function<void()> openAccessibilitySettings;
    // On X11 a program comes forward with its window, so the live one does nothing.
    std::function<void()> activateApplication = [] {};
    // Quits the program whatever the quit rule would say.
    std::function<void()> terminate;
    // Runs `release` a while after the menu closed; late enough that a choice the desktop's tray reports
    // after closing its copy still finds its row.
    std::function<void(std::function<void()> release)> afterMenuCloses;
    // The import and export flow; nothing happens until the program hands them in.
    std::function<void(SnippetStore& store)> beginImport;
    std::function<void(SnippetStore& store)> exportAll;

signals:
    // The items other than the snippet rows were made anew.
    void rebuilt();

private:
    void requestRebuild();
    void rebuildIfPending();
    void keepRows();
    void menuClosed();
    void releaseRows();
    void rebuild();
    void updateSnippetRows();
    MenuItemText::Form textForm() const;
    // The item text for a label, in the form the menu's texts are made in.
    QString itemText(const QString& title) const;
    // Gives `action` the text `title` and the key equivalent `keys` (shown as `keysText`).
    void setItem(QAction* action, const QString& title, const QKeySequence& keys,
                 const QString& keysText) const;
    void addSeparator();
    // A divider the desktop's tray shows after the rows, which the menu drawn here has only with its rows.
    void addSeparatorAfterRows();
    void addMessage(const std::optional<QString>& message);
    void addStatus();
    void addDraftsNote();
    void keepNotesReadable();
    void addImportExportItems();
    QAction* addItem(const QString& title, const QKeySequence& keys = {});

    SnippetStore& m_store;
    StatusCenter& m_status;
    SnippetsWindowModel& m_model;
    AppUpdater& m_updater;
    WindowRequests& m_requests;
    // Outlives the menu, which uses it.
    std::unique_ptr<QStyle> m_menuStyle;
    std::unique_ptr<QMenu> m_menu;
    bool m_rebuildPending = false;
    MenuItemText::Form m_textForm = MenuItemText::Form::drawnByQt;

    // One row per snippet, in library order; `marks` names what its icon shows.
    struct RowItem {
        QAction* action;
        QString marks;
    };
    std::vector<RowItem> m_rows;
    // The menu has been read or opened since the rows were last let go.
    bool m_rowsKept = false;
    // Raised on every opening, so a release scheduled before it does nothing.
    quint64 m_openings = 0;
    // Where the items being made go: before this one, or at the end.
    QAction* m_insertionPoint = nullptr;
    std::vector<Entry> m_entries;
};
