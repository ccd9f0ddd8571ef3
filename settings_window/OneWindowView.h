#pragma once

#include <QWidget>
#include <functional>

class AccessibilityAnnouncer;
class AlertPresenter;
class AppUpdater;
class HotKeyManager;
class OneWindowModel;
class PreferencesModel;
class QLabel;
class QVBoxLayout;
class SettingsSidebar;
class SnippetStore;
class UndoManager;
class WindowRegistry;
class WindowRequests;

// The content of the settings window: the sidebar, a divider and the selected pane under its title.
class OneWindowView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimumFrame{860, 528};

    struct Services {
        OneWindowModel& model;
        SnippetStore& store;
        PreferencesModel& preferences;
        AppUpdater& updater;
        WindowRequests& requests;
        HotKeyManager& hotKeys;
        // Each time the view is shown, its window becomes the settings window here.
        WindowRegistry& windows;
        // Shows the panes' alerts.
        AlertPresenter& alerts;
        // The Snippets window's undo manager while that window has one.
        std::function<UndoManager*()> snippetsWindowUndoManager = [] { return nullptr; };
        // The Statistics and Help panes, made each time they are shown.
        std::function<QWidget*(QWidget* parent)> makeStatistics = {};
        std::function<QWidget*(QWidget* parent)> makeHelp = {};
        // Where the panes' recorders speak to screen readers.
        AccessibilityAnnouncer* announcer = nullptr;
    };

    explicit OneWindowView(Services services, QWidget* parent = nullptr);

    SettingsSidebar* sidebar() const { return m_sidebar; }
    QLabel* title() const { return m_title; }
    // The pane's content as it is shown now.
    QWidget* content() const { return m_content; }
    // The settings window's own undo manager, for its Edit menu.
    UndoManager& undoManager() const { return *m_undoManager; }

    // Asks the window router for the Snippets window.
    void openSnippets();

private:
    void showPane();
    QWidget* makeContent();

    Services m_services;
    UndoManager* m_undoManager;
    SettingsSidebar* m_sidebar;
    QLabel* m_title;
    QVBoxLayout* m_detail;
    QWidget* m_content = nullptr;
};
