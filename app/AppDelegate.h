#pragma once

#include "app/LaunchSplash.h"
#include "library/Snippet.h"
#include "platform/InstanceLock.h"
#include "platform/LaunchMode.h"
#include "platform/desktop/SingleInstance.h"

#include <QDBusConnection>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>

class AppUpdater;
class DockPresence;
class LogindPowerEvents;
class PreferencesModel;
class Scheduler;
class SingleInstance;
class SnippetStore;
class StatusCenter;
class TerminationSignalSource;
class WelcomeWindowModel;

// The program's spine: the ordered launch steps with the command-line modes, the status report, the quit
// rule that keeps Keyquill in the tray when a window asks it to quit, the flushes on quit and sleep, and
// reopening. Everything runs on the GUI thread.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    enum class TerminateReply { terminateNow, terminateCancel };

    // One step of the launch; a step that ends the process answers its exit status.
    struct LaunchStep {
        QString name;
        std::function<std::optional<int>()> run;
    };

    // A function that must be given: a Collaborators that leaves it out does not compile.
    template <typename Function> struct Required : Function {
        Required() = delete;
        template <typename Given>
        requires std::constructible_from<Function, Given> Required(Given&& given)
            : Function(std::forward<Given>(given)) {}
    };

    // What the delegate works with. The composition root hands in the services; the rest are replaceable,
    // and an empty one is the live one (or does nothing where there is nothing live to do).
    struct Collaborators {
        Required<std::function<SnippetStore&()>> store;
        Required<std::function<StatusCenter&()>> statusCenter;
        Required<std::function<PreferencesModel&()>> preferences;
        Required<std::function<WelcomeWindowModel&()>> welcome;
        Required<std::function<DockPresence&()>> dockPresence;
        Required<std::function<AppUpdater&()>> updater;
        Required<std::function<void()>> showSnippetsWindowLater;
        // Posts a request for the Snippets window.
        Required<std::function<void()>> requestSnippetsWindow;
        Required<std::function<void(QWidget*)>> bringToFront;
        // Takes the lock beside the library that is held for the rest of the process, and tells what became
        // of it; and asks, without taking it, whether another process holds it.
        Required<std::function<InstanceLock::State()>> takeInstanceLock;
        Required<std::function<bool()>> instanceLockHeldByAnother;

        std::function<void(const QList<Snippet>&)> registerHotKeys = [](const QList<Snippet>&) {};
        std::function<void()> cancelPastes = [] {};
        // Makes the Quick Picker once the shortcuts work.
        std::function<void()> prepareQuickPicker = [] {};
        std::function<void()> handOverClipboard = [] {};
        std::function<bool()> postEventAccessGranted = {};
        std::function<bool()> hasTray = {};
        std::function<void(int status)> exitApplication = {};
        std::function<QDBusConnection()> sessionBus = {};
        std::function<QDBusConnection()> systemBus = {};
        std::function<void(const QByteArray&)> writeStandardError = {};
        // Answers whether the application is hidden, and unhides it without activating it; X11 has no
        // application-wide hiding, so the live ones answer false and do nothing.
        std::function<bool()> isHiddenForQuit = [] { return false; };
        std::function<void()> unhideForQuit = [] {};
        // How long "--status" waits for a running Keyquill's report.
        int statusReplyMilliseconds = SingleInstance::statusReplyMilliseconds;
    };

    static inline const QByteArray snapshotWithoutSelfTestMessage = "--snapshot requires --selftest\n";
    static inline const QByteArray selfTestNeedsDebugBuildMessage =
        "--selftest needs a DEBUG build: DEBUG=1 ./build.sh\n";
    static constexpr int misuseExitStatus = 64;
    static inline const QByteArray runningWithoutStatusMessage =
        "Keyquill is running but could not report its status.\n";
    static constexpr int runningWithoutStatusExitStatus = 75;
    // A Keyquill that the session bus cannot reach holds the lock: this launch leaves the library alone.
    static inline const QByteArray alreadyRunningMessage =
        "Keyquill is already running for this user, in another session or without a session bus; this launch "
        "ends without opening your snippet library.\n";
    static constexpr int alreadyRunningExitStatus = 73;
    // A termination signal that ends "--status" while it waits ends it with this plus the signal's number.
    static constexpr int signalExitStatusBase = 128;
    static constexpr double snippetsWindowDelay = 1.0;
    // User-perceived characters of a save error that the status report keeps.
    static constexpr qsizetype saveErrorLimit = 160;
    // How long quitting waits for a clipboard manager to take the clipboard over.
    static constexpr double clipboardHandOverTimeout = 5.0;

    // `selfTestBuild`: this build has the self-test mode (a self-test then runs instead of being refused).
    AppDelegate(const LaunchMode& mode, Scheduler& scheduler, bool selfTestBuild, Collaborators collaborators,
                QObject* parent = nullptr);
    ~AppDelegate() override;

    // Tests replace a collaborator after the launch has begun.
    Collaborators& collaborators() { return m_collaborators; }

    // Runs the launch steps in order; the exit status when a step ended the launch.
    std::optional<int> applicationDidFinishLaunching();
    // In their order; each may be replaced.
    QList<LaunchStep> launchSteps;

    // The one line of "--status".
    QString statusLine();
    // The note lines of "--status"; none when there is nothing to note.
    std::optional<QString> statusNotes() const;
    // The line and its notes, as "--status" prints them without the final line break.
    QString statusReport();
    // A save error as the status line shows it: its first 160 user-perceived characters with every
    // whitespace or line-break character turned into "_"; "n/a" for none.
    static QString saveErrorText(const std::optional<QString>& saveError);

    // A terminate request from anywhere: the quit rule decides whether the program quits or only closes
    // its windows.
    void requestQuit();
    // A terminate request that quits whatever the rule would say (the tray's Quit, SIGTERM).
    void quitProgram();
    // Every later terminate request quits whatever the rule would say: an updater is about to relaunch the
    // program.
    void quitForRelaunch() { m_quitsForRelaunch = true; }
    // A terminate request that carries a reason: the session is ending or the system shuts down.
    void quitForSessionEnd();
    bool isQuitEventWithReason() const { return m_quitEventHasReason; }

    TerminateReply applicationShouldTerminate();
    // Drops waiting pastes (restoring the clipboard), writes every store and hands a clipboard that Keyquill
    // still holds to the clipboard manager. Runs once.
    void applicationWillTerminate();
    // The store flushes of quitting, without touching pastes.
    void flushStoreOnSleep();
    void applicationDidBecomeActive();
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Reopen as a later launch asks for it.
    void reopen();
    // The tray icon is there to show: wanted in the preferences and the desktop has a tray.
    bool isMenuIconShown();

    // Shown as the last launch step.
    LaunchSplash launchSplash;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<int> setAccessoryPolicy();
    std::optional<int> startDockPresence();
    std::optional<int> handleCommandLine();
    std::optional<int> handOverToRunningInstance();
    std::optional<int> watchTerminationRequests();
    std::optional<int> watchSleep();
    std::optional<int> openLibrary();
    std::optional<int> startUpdater();
    std::optional<int> requestPostEventAccess();
    std::optional<int> scheduleSnippetsWindowWithoutMenuIcon();
    std::optional<int> scheduleShortcutRegistration();
    std::optional<int> subscribeHotKeysToSnippets();
    std::optional<int> showLaunchSplash();

    void closeTrackedWindows();

    Collaborators m_collaborators;
    LaunchMode m_mode;
    Scheduler& m_scheduler;
    bool m_selfTestBuild;
    bool m_quitEventHasReason = false;
    // Set around a request of quitProgram.
    bool m_quitRequested = false;
    bool m_quitsForRelaunch = false;
    bool m_terminated = false;
    // The hot-key subscription of the launch, kept for the whole run.
    QMetaObject::Connection m_cancellable;
    std::unique_ptr<TerminationSignalSource> m_terminationSource;
    std::unique_ptr<LogindPowerEvents> m_powerEvents;
    std::unique_ptr<SingleInstance> m_singleInstance;
};
