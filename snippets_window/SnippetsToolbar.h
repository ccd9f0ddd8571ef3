#pragma once

#include "window_requests/AppWindow.h"

#include <QToolBar>
#include <functional>

class QAction;
class QToolButton;
class SegmentedPicker;
class SnippetsWindowModel;

// The Snippets window's toolbar: the list/table picker; in table mode the search field and Find by Shortcut;
// then Import & Export, Statistics, Help, the History toggle, Settings and New Snippet.
class SnippetsToolbar : public QToolBar {
    Q_OBJECT
public:
    struct Commands {
        QAction* newSnippet;
        QAction* importSnippets;
        QAction* exportSnippets;
        // Posts a request for one of the program's windows.
        std::function<void(const AppWindow&)> postWindowRequest;
        // Opens the settings window at its General pane.
        std::function<void()> openSettings;
    };

    static constexpr int searchFieldWidth = 220;

    SnippetsToolbar(SnippetsWindowModel& model, const Commands& commands, QWidget* parent = nullptr);

    // Holds what table mode shows in the toolbar; hidden in list mode.
    QWidget* tableItem() const { return m_tableItem; }
    QToolButton* historyButton() const { return m_history; }
    QToolButton* newSnippetButton() const { return m_newSnippet; }

private:
    QToolButton* addIconButton(const QString& title, const QString& symbol, const QString& tooltip);
    void update();

    SnippetsWindowModel& m_model;
    SegmentedPicker* m_viewMode;
    QWidget* m_tableItem;
    QAction* m_tableItemAction;
    QToolButton* m_importExport;
    QToolButton* m_history;
    QToolButton* m_newSnippet;
};
