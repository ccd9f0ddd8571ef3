#pragma once

#include "app/AppDelegate.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QStringList>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

class AppServices;
class MenuBarExtra;
class MenuBarView;
class QWindow;
class SettingsOpener;

// The application: its delegate, the tray icon that stands for the menu-bar extra, and the menu commands,
// which every scene window carries as its own actions (X11 has no application-wide menu bar).
class KeyquillApp : public QObject {
    Q_OBJECT
public:
    static inline const QString saveVersionTitle = QStringLiteral("Save Version");
    static inline const QString revertTitle = QStringLiteral("Revert to Saved");
    static inline const QString aboutTitle = QStringLiteral("About Keyquill");
    static inline const QString settingsTitle = QStringLiteral("Settings…");
    static inline const QString helpTitle = QStringLiteral("Keyquill Help");
    static inline const QString quitTitle = QStringLiteral("Quit Keyquill");

    // `selfTestBuild`: this build has the self-test mode. The services outlive the application object.
    KeyquillApp(AppServices& services, const LaunchMode& mode, bool selfTestBuild, QObject* parent = nullptr);
    ~KeyquillApp() override;

    AppDelegate& appDelegate() { return m_appDelegate; }

    // Runs the launch and, unless it ended the process, puts up the tray icon and the menu commands. The exit
    // status when the process is to end: a command-line mode answered, or another Keyquill runs.
    std::optional<int> launch();

    // Opens the settings window at its About pane.
    void showAbout();

    // In menu order: Save Version, Revert to Saved, About Keyquill, Settings…, Keyquill Help, Quit Keyquill.
    const QList<QAction*>& menuCommands() const { return m_menuCommands; }
    // Enables Save Version and Revert to Saved only while the Snippets window is the active window and its
    // model allows them.
    void updateCommandStates();

private:
    QAction* addCommand(const QString& title, const QKeySequence& shortcut);
    void openSettings();
    void openHelp();
    void quit();
    void showMenuBarExtra();
    void syncMenuBarExtra();
    void windowActivated(QWindow* window);

    AppServices& m_services;
    AppDelegate m_appDelegate;
    QList<QAction*> m_menuCommands;
    QAction* m_saveVersion = nullptr;
    QAction* m_revert = nullptr;
    std::unique_ptr<MenuBarView> m_menuBarView;
    std::unique_ptr<MenuBarExtra> m_menuBarExtra;
    SettingsOpener* m_menuBarOpener = nullptr;
    bool m_menuBarExtraShown = false;
};
