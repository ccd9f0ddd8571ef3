/*
 * Joins the launch logic, the application-wide commands and the tray menu to the services. The
 * constructor gives the delegate its callbacks and creates the commands; launch() runs the
 * delegate and, unless that yields an exit status, builds the tray part and connects the two
 * version commands. After that, focus, selection and store signals lead to updateCommandStates(),
 * while the other commands post window requests or ask the delegate to quit. The services are held
 * by reference throughout and must outlive this object.
 */
#include "app/KeyquillApp.h"

#include "app/AppServices.h"
#include "app/DockPresence.h"
#include "app/HelpLinkHandler.h"
#include "app/MenuBarExtra.h"
#include "app/MenuBarView.h"
#include "app/SceneWindows.h"
#include "app/SettingsOpener.h"
#include "app/WindowOpenDispatcher.h"
#include "hotkeys/HotKeyManager.h"
#include "info_windows/WelcomeWindowModel.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/AppUpdater.h"
#include "platform/ui/AccessibleButton.h"
#include "platform/ui/AccessibleComboBox.h"
#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/AccessibleTableHeaderCell.h"
#include "platform/ui/AccessibleWindowRole.h"
#include "preferences/PreferencesModel.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "window_requests/AppWindow.h"
#include "window_requests/WindowFront.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QApplication>
#include <QCursor>
#include <QWindow>

namespace {

// The library and the services on it are built at their first need: the openLibrary launch step, or the
// status report of this process. Answering the command line beside a running Keyquill needs none.
AppDelegate::Collaborators collaboratorsOf(AppServices& services) {
    // Calls openLibrary() on each use, so a callback built on it can run in any order with the
    // others. Filling the struct below only stores the callbacks and opens nothing.
    const auto library = [&services]() -> AppServices& {
        services.openLibrary();
        return services;
    };
    return {
        .store = [library]() -> SnippetStore& { return library().store(); },
        .statusCenter = [&services]() -> StatusCenter& { return services.statusBoard(); },
        .preferences = [library]() -> PreferencesModel& { return library().preferences(); },
        .welcome = [&services]() -> WelcomeWindowModel& { return services.welcome(); },
        .dockPresence = [&services]() -> DockPresence& { return services.dockPresence(); },
        .updater = [&services]() -> AppUpdater& { return services.updater(); },
        .showSnippetsWindowLater = [library] { library().windowRouter().showSnippetsWindowLater(); },
        .requestSnippetsWindow = [&services] { services.windowRequests().post(); },
        .bringToFront = [&services](QWidget* window) { services.windowFront().bringToFront(window); },
        .takeInstanceLock = [&services] { return services.takeInstanceLock(); },
        .instanceLockHeldByAnother = [&services] { return services.isInstanceLockHeldByAnother(); },
        .registerHotKeys =
            [library](const QList<Snippet>& snippets) { library().hotKeys().registerSnippets(snippets); },
        .cancelPastes = [&services] { services.cancelPastes(); },
        .prepareQuickPicker = [library] { library().quickPicker(); },
        .handOverClipboard = [&services] { services.handOverClipboard(); },
    };
}

} // namespace

KeyquillApp::KeyquillApp(AppServices& services, const LaunchMode& mode, bool selfTestBuild, QObject* parent)
    : QObject(parent), m_services(services),
      m_appDelegate(mode, services.scheduler(), selfTestBuild, collaboratorsOf(services)) {
    connect(&services.updater(), &AppUpdater::willRelaunch, &m_appDelegate, &AppDelegate::quitForRelaunch);
    // Closing the last window leaves Keyquill in the tray.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    AccessibleWindowRole::install();
    AccessibleButton::install();
    AccessibleComboBox::install();
    AccessibleContainer::install();
    AccessibleTableHeaderCell::install();
    // Owned by this object through the parent, so the link scheme stays registered exactly as long
    // as the app object lives.
    new HelpLinkHandler(services.windowRequests(), services.help(), this);
    // The order of the addCommand() calls fixes the indices in m_menuCommands: save version 0,
    // revert 1, about 2, settings 3, help 4, quit 5. The shellCommands callback below reads them
    // by these numbers, so a command inserted in between would shift the ones after it.
    m_saveVersion = addCommand(saveVersionTitle, QKeySequence(QStringLiteral("Ctrl+S")));
    m_revert = addCommand(revertTitle, {});
    connect(addCommand(aboutTitle, {}), &QAction::triggered, this, &KeyquillApp::showAbout);
    connect(addCommand(settingsTitle, QKeySequence(QStringLiteral("Ctrl+,"))), &QAction::triggered, this,
            &KeyquillApp::openSettings);
    connect(addCommand(helpTitle, {}), &QAction::triggered, this, &KeyquillApp::openHelp);
    connect(addCommand(quitTitle, QKeySequence(QStringLiteral("Ctrl+Q"))), &QAction::triggered, this,
            &KeyquillApp::quit);
    // Both stay disabled until updateCommandStates() finds the snippets window active and the
    // action possible; what they do is connected in launch().
    m_saveVersion->setEnabled(false);
    m_revert->setEnabled(false);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &KeyquillApp::windowActivated);
    services.shellCommands = [this] {
        return WindowMenuBar::ShellCommands{m_menuCommands[0], m_menuCommands[1], m_menuCommands[2],
                                            m_menuCommands[3], m_menuCommands[4], m_menuCommands[5]};
    };
}

KeyquillApp::~KeyquillApp() {
    // The callback set in the constructor captures this object and its actions. The services can
    // outlive both, so it is replaced by one that returns an empty set.
    m_services.shellCommands = [] { return WindowMenuBar::ShellCommands(); };
}

QAction* KeyquillApp::addCommand(const QString& title, const QKeySequence& shortcut) {
    // The action belongs to this object, not to a window. Its shortcut works only in windows the
    // action has been added to, which windowActivated() takes care of; an empty sequence means no
    // shortcut.
    auto* command = new QAction(title, this);
    command->setShortcut(shortcut);
    m_menuCommands.append(command);
    return command;
}

std::optional<int> KeyquillApp::launch() {
    // With a status the launch ends here: no tray is built and the version commands get no
    // receivers. An empty result at the end tells the caller that there is no exit status.
    if (const std::optional<int> status = m_appDelegate.applicationDidFinishLaunching())
        return status;
    showMenuBarExtra();
    SnippetsWindowModel& snippetsWindow = m_services.snippetsWindow();
    // The model is the context object, so the connection goes away with it and the captured
    // reference is not used afterwards.
    connect(m_saveVersion, &QAction::triggered, &snippetsWindow,
            [&snippetsWindow] { snippetsWindow.versionActions().saveVersion(); });
    // The window is looked up at each trigger, so a snippets window created after launch is found
    // too.
    connect(m_revert, &QAction::triggered, &snippetsWindow,
            [&snippetsWindow, &windows = m_services.windowRegistry()] {
                snippetsWindow.versionActions().revert(windows.window(AppWindow::snippets));
            });
    // These three signals cover changes made while the window keeps its focus; changes of focus
    // arrive through windowActivated().
    connect(&snippetsWindow.list(), &SnippetListState::selectedIDChanged, this,
            &KeyquillApp::updateCommandStates);
    connect(&snippetsWindow.store(), &SnippetStore::snippetsChanged, this, &KeyquillApp::updateCommandStates);
    connect(&snippetsWindow.store(), &SnippetStore::draftRevisionChanged, this,
            &KeyquillApp::updateCommandStates);
    return std::nullopt;
}

void KeyquillApp::showAbout() {
    m_services.windowRequests().post(AppWindow(AppWindow::about));
}

void KeyquillApp::openSettings() {
    m_services.windowRequests().post(QStringLiteral("preferences"));
}

void KeyquillApp::openHelp() {
    m_services.windowRequests().post(AppWindow(AppWindow::help));
}

void KeyquillApp::quit() {
    // The tray menu's Quit calls quitProgram() instead, so a change to requestQuit() alone does
    // not reach it.
    m_appDelegate.requestQuit();
}

void KeyquillApp::updateCommandStates() {
    QWidget* snippetsWindow = m_services.windowRegistry().window(AppWindow::snippets);
    // The null test matters: with no snippets window and no active window both pointers are null
    // and would compare equal.
    const bool snippetsWindowIsKey =
        snippetsWindow != nullptr && snippetsWindow == QApplication::activeWindow();
    const SnippetsWindowModel& model = m_services.snippetsWindow();
    m_saveVersion->setEnabled(snippetsWindowIsKey && model.versionActions().canSaveVersion());
    m_revert->setEnabled(snippetsWindowIsKey && model.versionActions().canRevert());
}

void KeyquillApp::windowActivated(QWindow* window) {
    // The commands act in the scene windows; each carries them from the first time it becomes active.
    if (window != nullptr) {
        for (QWidget* candidate : m_services.dockPresence().trackedWindows()) {
            // Checking the first command is enough, since all of them are added together. The
            // constructor fills the list before it connects this slot, so constFirst() has an
            // element to return.
            if (candidate->windowHandle() == window &&
                !candidate->actions().contains(m_menuCommands.constFirst()))
                candidate->addActions(m_menuCommands);
        }
    }
    // Also runs for a null window, when focus leaves the program, so that the version commands are
    // disabled once no snippets window is active.
    updateCommandStates();
}

void KeyquillApp::showMenuBarExtra() {
    // Made first because MenuBarExtra and the callbacks below refer to it.
    m_menuBarView = std::make_unique<MenuBarView>(m_services.store(), m_services.statusBoard(),
                                                  m_services.snippetsWindow(), m_services.updater(),
                                                  m_services.windowRequests());
    m_services.connectTray(*m_menuBarView);
    // The tray's Quit really quits, also with the tray icon shown.
    m_menuBarView->terminate = [this] { m_appDelegate.quitProgram(); };
    // Not brought up to date here: its thousands of rows are built after the shortcuts are registered.
    m_menuBarExtra = std::make_unique<MenuBarExtra>(*m_menuBarView, m_services.store(),
                                                    m_services.statusBoard(), SettingsOpener::menuBarIcon());
    // The item is a menu: a primary click opens it too. Trays that open the menu themselves on that click
    // send no Trigger; the others (Activate, or an XEmbed click) get it at the pointer.
    connect(&m_menuBarExtra->icon(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    m_menuBarView->menu().popup(QCursor::pos());
            });
    // The tooltip names the program's state as the status row does.
    const auto showStatus = [this] { m_menuBarExtra->icon().setToolTip(m_menuBarView->statusText()); };
    connect(&m_services.statusBoard(), &StatusCenter::accessibilityGrantedChanged, this, showStatus);
    // The signal only reports later changes, so the first tooltip is set by hand.
    showStatus();
    // A plain pointer into m_menuBarExtra: if that object were ever replaced, this would have to
    // be set again.
    m_appDelegate.launchSplash.statusItem = &m_menuBarExtra->icon();
    // Has to exist before the syncMenuBarExtra() call below, which may call appear() on it at
    // once.
    m_menuBarOpener = m_services.sceneWindows().makeOpener(this);
    connect(&m_services.preferences(), &PreferencesModel::menuIconInsertedChanged, this,
            &KeyquillApp::syncMenuBarExtra);
    syncMenuBarExtra();
}

void KeyquillApp::syncMenuBarExtra() {
    const bool inserted = m_services.preferences().menuIconInserted();
    m_menuBarExtra->setVisible(inserted);
    // Without a tray on the desktop the icon is never shown, so its opener never appears.
    const bool shown = inserted && m_appDelegate.collaborators().hasTray();
    // Only the step from not shown to shown counts. Switching the preference off and on again
    // calls appear() a second time, while a repeated sync with unchanged values does not.
    if (shown && !m_menuBarExtraShown)
        m_menuBarOpener->appear();
    m_menuBarExtraShown = shown;
}
