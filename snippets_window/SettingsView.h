#pragma once

#include "snippets_window/FindByShortcutControls.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class BrandFooter;
class NoSelectionPlaceholder;
class QAction;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QVBoxLayout;
class SnippetRowActions;
class SnippetRowsModel;
class SnippetsSidebar;
class SnippetsTablePane;
class SnippetsToolbar;
class WindowRegistry;
class WindowRequests;

// The root view of the Snippets window (not the settings window): the toolbar over either the list mode
// (sidebar beside the detail column) or the table mode (table above the detail column), bound to the
// window model, which keeps every state that outlives the window.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumFrame{900, 560};
    // What a new window shows: room for the table's rows above the editor, and for History beside it.
    static constexpr QSize defaultFrame{1180, 760};
    static constexpr int tablePaneMinimumHeight = 120;
    static constexpr int detailPaneMinimumHeight = 120;
    static constexpr int detailPaneMinimumHeightWithSelection = 414;
    static constexpr int editorMinimumHeight = 378;

    // Makes the editor of the selected snippet (its history area), anew for each selection.
    using EditorFactory = std::function<QWidget*(const QUuid& id)>;

    // `makeRecorder` makes the Find by Shortcut recorder; without `makeEditor` the detail column stays empty.
    // Each time the view is shown, its window becomes the Snippets window in `windows`.
    SettingsView(SnippetsWindowModel& model, WindowRegistry& windows, WindowRequests& requests,
                 FindByShortcutControls::RecorderFactory makeRecorder, EditorFactory makeEditor,
                 QWidget* parent = nullptr);
    ~SettingsView() override;

    // Import and export of the library; the window's commands stay disabled while these are not set.
    void setImportExport(std::function<void()> beginImport, std::function<void()> exportAll);
    // The last export's message, under the footer's count while present.
    void setExportMessage(const std::optional<QString>& message);
    // Runs each time the view lands in a window, after the close guard is installed.
    std::function<void(QWidget* window)> windowLanded = [](QWidget*) {};

    // The size a new Snippets window opens at: its default frame where the screen has room, never below
    // what the window needs.
    static QSize defaultWindowSize(const QWidget& window);

    // At least the window's minimum frame, and whatever the shown panes need to keep their controls whole:
    // opening History or a comparison grows the window.
    QSize minimumSizeHint() const override;

    std::optional<Snippet> selectedSnippet() const;
    QString windowTitle() const;
    SnippetsWindowModel::SaveState currentSaveState() const;

    // New Snippet, Import Snippets… and Export Snippets…, which the window's menu bar carries too.
    QList<QAction*> fileActions() const;
    QAction* newSnippetAction() const { return m_newSnippet; }

    SnippetsToolbar* toolbar() const { return m_toolbar; }
    SnippetsSidebar* sidebar() const { return m_sidebar; }
    SnippetsTablePane* tablePane() const { return m_tablePane; }
    FindByShortcutControls& findControls() const { return *m_findControls; }
    NoSelectionPlaceholder* placeholder() const { return m_placeholder; }
    BrandFooter* brandFooter() const { return m_brandFooter; }
    // The table's rows; the sidebar list has the same rows with the name column only.
    SnippetRowsModel& rows() const { return *m_rows; }
    // The detail column's editor area: the placeholder, or the editor of the selected snippet.
    QWidget* editorArea() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showViewMode();
    void showSelection();
    void showTitleAndSaveState();
    void fitTableDetail();
    void keepWindowOnScreen();

    SnippetsWindowModel& m_model;
    WindowRequests& m_requests;
    SnippetRowsModel* m_rows;
    SnippetRowsModel* m_listRows;
    SnippetRowActions* m_rowActions;
    FindByShortcutControls* m_findControls;
    QAction* m_newSnippet;
    QAction* m_importSnippets;
    QAction* m_exportSnippets;
    std::function<void()> m_beginImport;
    std::function<void()> m_exportAll;
    SnippetsToolbar* m_toolbar;
    QStackedWidget* m_layouts;
    QSplitter* m_listSplit;
    QSplitter* m_tableSplit;
    SnippetsSidebar* m_sidebar;
    SnippetsTablePane* m_tablePane;
    // The detail column: the editor column, inside `m_tableDetail` in the table mode, over the brand footer.
    QWidget* m_detailColumn;
    QVBoxLayout* m_detailColumnLayout;
    QScrollArea* m_tableDetail;
    BrandFooter* m_brandFooter;
    // The editor area's holder: the placeholder or the selected snippet's editor.
    QWidget* m_editorColumn;
    QVBoxLayout* m_editorLayout;
    NoSelectionPlaceholder* m_placeholder;
    EditorFactory m_makeEditor;
    QPointer<QWidget> m_editor;
    std::optional<QUuid> m_editorID;
    bool m_sizedSplits = false;
    QList<int> m_tableSplitSizes;
};
