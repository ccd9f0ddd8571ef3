/*
 * Takes the program from launch to exit: the constructor fills in missing collaborators and builds
 * an ordered list of launch steps, and applicationDidFinishLaunching runs them until one answers
 * an exit status. Command-line modes and the hand-over to a running instance come before the step
 * that opens the library for use, so a refused or second launch ends before reaching it.
 * Afterwards signals, power events and session events arrive at small entry points that set a flag
 * and call requestQuit, where applicationShouldTerminate decides between ending and merely closing
 * the windows. Saving is shared by the quit path, which runs once, and the sleep path, which may
 * run repeatedly. Services are fetched through the collaborator functions at the point of use
 * instead of being kept as members.
 */
#include "app/AppDelegate.h"

#include "app/DockPresence.h"
#include "info_windows/WelcomeWindowModel.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/UsageStore.h"
#include "platform/AppUpdater.h"
#include "platform/Scheduler.h"
#include "platform/TerminationSignalSource.h"
#include "platform/desktop/LogindPowerEvents.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/x11/PostEventPermission.h"
#include "preferences/PreferencesModel.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSystemTrayIcon>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <unistd.h>

namespace {

// write may take fewer bytes than it is offered, so the loop resumes at the first unwritten one:
// if 4 of 10 bytes are taken, the next call offers 6. An error or a count of 0 ends the attempt
// and drops the rest, so a closed descriptor cannot keep the loop spinning.
void writeToStandardError(const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(STDERR_FILENO, bytes.constData() + written, bytes.size() - written);
        if (count <= 0)
            return;
        written += count;
    }
}

// The empty test must come first, since constFirst needs an element. Converting to UCS-4 joins a
// surrogate pair into one code point before it is tested.
bool isWhitespace(QStringView cluster) {
    // A user-perceived character counts as its first code point, as a combined "\r\n" is one line break.
    return !cluster.isEmpty() && QChar::isSpace(cluster.toUcs4().constFirst());
}

} // namespace

// The splash is handed the parameter and not m_scheduler, because launchSplash is declared before
// m_scheduler and is therefore initialised first. The application object must already exist, as
// the connections below use its instance.
AppDelegate::AppDelegate(const LaunchMode& mode, Scheduler& scheduler, bool selfTestBuild,
                         Collaborators collaborators, QObject* parent)
    : QObject(parent), launchSplash(LaunchSplash::Timing(), scheduler),
      m_collaborators(std::move(collaborators)), m_mode(mode), m_scheduler(scheduler),
      m_selfTestBuild(selfTestBuild) {
    // The defaults are written into the member itself, so the methods below can call these
    // functions without testing for an empty one.
    Collaborators& live = m_collaborators;
    if (!live.postEventAccessGranted)
        live.postEventAccessGranted = &PostEventPermission::check;
    if (!live.hasTray)
        live.hasTray = &QSystemTrayIcon::isSystemTrayAvailable;
    if (!live.exitApplication)
        live.exitApplication = &QCoreApplication::exit;
    if (!live.sessionBus)
        live.sessionBus = &QDBusConnection::sessionBus;
    if (!live.systemBus)
        live.systemBus = &QDBusConnection::systemBus;
    if (!live.writeStandardError)
        live.writeStandardError = &writeToStandardError;
    // Binds a private member function to this object under a name. The steps capture this, so a
    // copy of the list must not be run after the delegate is gone.
    const auto step = [this](const char* name, std::optional<int> (AppDelegate::*run)()) {
        return LaunchStep{QString::fromLatin1(name), [this, run] { return (this->*run)(); }};
    };
    // The order matters. The two steps that can end the launch, handleCommandLine and
    // handOverToRunningInstance, stand before openLibrary. The status wait in handleCommandLine
    // uses a signal source of its own, which is destroyed before watchTerminationRequests makes
    // the lasting one.
    launchSteps = {
        step("setAccessoryPolicy", &AppDelegate::setAccessoryPolicy),
        step("startDockPresence", &AppDelegate::startDockPresence),
        step("handleCommandLine", &AppDelegate::handleCommandLine),
        step("handOverToRunningInstance", &AppDelegate::handOverToRunningInstance),
        step("watchTerminationRequests", &AppDelegate::watchTerminationRequests),
        step("watchSleep", &AppDelegate::watchSleep),
        step("openLibrary", &AppDelegate::openLibrary),
        step("startUpdater", &AppDelegate::startUpdater),
        step("requestPostEventAccess", &AppDelegate::requestPostEventAccess),
        step("scheduleSnippetsWindowWithoutMenuIcon", &AppDelegate::scheduleSnippetsWindowWithoutMenuIcon),
        step("scheduleShortcutRegistration", &AppDelegate::scheduleShortcutRegistration),
        step("subscribeHotKeysToSnippets", &AppDelegate::subscribeHotKeysToSnippets),
        step("showLaunchSplash", &AppDelegate::showLaunchSplash),
    };
    // Any other way out of the event loop still writes everything.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &AppDelegate::applicationWillTerminate);
    // With a plain QCoreApplication the cast gives null and activation is simply not followed.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive)
                        applicationDidBecomeActive();
                });
    }
}

// Defined here because the header only forward-declares some of the classes held by unique_ptr,
// and deleting them needs their full definitions.
AppDelegate::~AppDelegate() = default;

std::optional<int> AppDelegate::applicationDidFinishLaunching() {
    for (const LaunchStep& step : std::as_const(launchSteps)) {
        // The test is for the presence of a status, not for its value: a step that answers 0, as a
        // successful hand-over does, ends the launch just as 64 does.
        if (const std::optional<int> status = step.run())
            return status;
    }
    return std::nullopt;
}

std::optional<int> AppDelegate::setAccessoryPolicy() {
    m_collaborators.dockPresence().setPolicy(DockPresence::ActivationPolicy::accessory);
    return std::nullopt;
}

std::optional<int> AppDelegate::startDockPresence() {
    m_collaborators.dockPresence().start();
    return std::nullopt;
}

// Refusals come first: a snapshot without a self-test, or a self-test in a build that has none,
// ends with 64 before anything is asked or loaded. A status report always ends the launch.
// Combined with a self-test it skips the running instance and reports on this process alone.
std::optional<int> AppDelegate::handleCommandLine() {
    const bool selfTest = m_mode.selfTest;
    if (m_mode.snapshot && !selfTest) {
        m_collaborators.writeStandardError(snapshotWithoutSelfTestMessage);
        return misuseExitStatus;
    }
    if (selfTest && !m_selfTestBuild) {
        m_collaborators.writeStandardError(selfTestNeedsDebugBuildMessage);
        return misuseExitStatus;
    }
    if (m_mode.statusReport) {
        // A running Keyquill holds the hot keys and knows its state; a self-test reports on its own store.
        std::optional<QString> report;
        if (!selfTest) {
            // Nothing is open yet, so Ctrl+C or SIGTERM may end the wait at once.
            const TerminationSignalSource interruption;
            const QDBusConnection bus = m_collaborators.sessionBus();
            report = SingleInstance::runningStatusReport(bus, m_collaborators.statusReplyMilliseconds,
                                                         &interruption);
            // Checked before the report is used, so an interrupted wait prints nothing even if an
            // answer came in. SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
            if (interruption.lastSignal() != 0)
                return signalExitStatusBase + interruption.lastSignal();
            // Never a second load of the library beside a running Keyquill, also one the bus cannot reach.
            if (!report && (SingleInstance::isRunning(bus) || m_collaborators.instanceLockHeldByAnother())) {
                m_collaborators.writeStandardError(runningWithoutStatusMessage);
                return runningWithoutStatusExitStatus;
            }
        }
        // Only without an answer: the report of this process loads the library.
        m_collaborators.writeStandardError(
            ((report ? *report : statusReport()) + QLatin1Char('\n')).toUtf8());
        return 0;
    }
    return std::nullopt;
}

// Two checks guard the library: first the name on the session bus, then the lock file. A taken
// name means the other instance can be asked to reopen, so this launch ends with 0; a lock held
// elsewhere means it cannot be asked, so the launch ends with 73 and a message. Only heldByAnother
// stops the launch at the second check; every other lock state lets it go on.
std::optional<int> AppDelegate::handOverToRunningInstance() {
    // A self-test runs on a store of its own, beside a running Keyquill.
    if (m_mode.selfTest)
        return std::nullopt;
    const QDBusConnection bus = m_collaborators.sessionBus();
    m_singleInstance = std::make_unique<SingleInstance>(
        bus, [this] { reopen(); }, [this] { return statusReport(); });
    if (!m_singleInstance->claim()) {
        m_singleInstance.reset();
        SingleInstance::askRunningToReopen(bus);
        return 0;
    }
    // The name is ours on this bus, but a Keyquill without a bus, or on another session's bus, still holds
    // the library: only the lock beside it can tell.
    if (m_collaborators.takeInstanceLock() != InstanceLock::State::heldByAnother)
        return std::nullopt;
    // This process is leaving, so it must not stay registered as the one that answers reopen and
    // status requests.
    m_singleInstance.reset();
    m_collaborators.writeStandardError(alreadyRunningMessage);
    return alreadyRunningExitStatus;
}

// A termination signal goes to quitProgram, which passes over the rule that would otherwise keep
// the program in the tray.
std::optional<int> AppDelegate::watchTerminationRequests() {
    m_terminationSource = std::make_unique<TerminationSignalSource>();
    connect(m_terminationSource.get(), &TerminationSignalSource::received, this, &AppDelegate::quitProgram);
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session manager asks for the data first (also for a mere checkpoint), then ends the program.
        connect(application, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { flushStoreOnSleep(); });
        // A filter on the application object sees the events of other objects too, which is why
        // eventFilter compares the watched object first.
        application->installEventFilter(this);
    }
    return std::nullopt;
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    // Only the platform sends the application a spontaneous quit: the session manager ending the session.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && event->spontaneous()) {
        quitForSessionEnd();
        // The event is consumed, because quitForSessionEnd has already saved and asked for the
        // exit. A quit event sent by the program itself is not spontaneous and takes the normal
        // path below.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Sleep only flushes, because the program goes on after waking; a shutdown quits.
std::optional<int> AppDelegate::watchSleep() {
    m_powerEvents = std::make_unique<LogindPowerEvents>(m_collaborators.systemBus());
    connect(m_powerEvents.get(), &LogindPowerEvents::willSleep, this, &AppDelegate::flushStoreOnSleep);
    connect(m_powerEvents.get(), &LogindPowerEvents::willShutDown, this, &AppDelegate::quitForSessionEnd);
    // Started after both connections, so that a signal emitted while starting already has its
    // receiver.
    m_powerEvents->start();
    return std::nullopt;
}

std::optional<int> AppDelegate::openLibrary() {
    SnippetStore& library = m_collaborators.store();
    // Usage is matched to the snippet list only when the library can be written; a read-only one
    // is left as it is.
    if (!library.isReadOnly())
        library.usage().sync(library.snippets());
    return std::nullopt;
}

std::optional<int> AppDelegate::startUpdater() {
    m_collaborators.updater().startOnce();
    return std::nullopt;
}

std::optional<int> AppDelegate::requestPostEventAccess() {
    // X11 lets every client type through XTEST: there is nobody to ask.
    return std::nullopt;
}

// The icon is judged now and not when the delay of 1.0 has passed, so a tray that turns up in
// between does not withdraw the request.
std::optional<int> AppDelegate::scheduleSnippetsWindowWithoutMenuIcon() {
    if (!isMenuIconShown())
        m_scheduler.after(snippetsWindowDelay, [this] { m_collaborators.requestSnippetsWindow(); });
    return std::nullopt;
}

std::optional<int> AppDelegate::scheduleShortcutRegistration() {
    // The window shortcuts are registered before the snippets' hot keys, so the latter are set up
    // with the former already decided. The snippet list is read when this runs, not when it is
    // scheduled.
    m_scheduler.after(0, [this] {
        m_collaborators.preferences().registerAllShortcuts();
        m_collaborators.registerHotKeys(m_collaborators.store().snippets());
        // Made now, once the shortcuts work, rather than at the first press that needs it: filling its rows
        // from a large library takes a noticeable moment.
        m_collaborators.prepareQuickPicker();
    });
    return std::nullopt;
}

std::optional<int> AppDelegate::subscribeHotKeysToSnippets() {
    SnippetStore& library = m_collaborators.store();
    // The list is read again at each change. Qt drops the connection when either the store or this
    // delegate is destroyed, so the captured reference is not used after the store.
    m_cancellable = connect(&library, &SnippetStore::snippetsChanged, this,
                            [this, &library] { m_collaborators.registerHotKeys(library.snippets()); });
    return std::nullopt;
}

std::optional<int> AppDelegate::showLaunchSplash() {
    // The first launch belongs to the Welcome window.
    launchSplash.show(m_mode, !m_collaborators.welcome().readSeen());
    return std::nullopt;
}

// Has a side effect: the hot keys are registered again first, so that the conflict and duplicate
// counts read from the board afterwards belong to the current list. A result looks like "status:
// trusted=true snippets=12 conflicts=0 duplicates=2 saveError=n/a".
QString AppDelegate::statusLine() {
    SnippetStore& library = m_collaborators.store();
    m_collaborators.registerHotKeys(library.snippets());
    const bool trusted = m_collaborators.postEventAccessGranted();
    const StatusCenter& board = m_collaborators.statusCenter();
    return QStringLiteral("status: trusted=") + (trusted ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(" snippets=") + QString::number(library.snippets().size()) +
           QStringLiteral(" conflicts=") + QString::number(board.conflictedSnippetIDs().size()) +
           QStringLiteral(" duplicates=") + QString::number(board.duplicateShortcutIDs().size()) +
           QStringLiteral(" saveError=") + saveErrorText(library.saveError());
}

std::optional<QString> AppDelegate::statusNotes() const {
    const StatusCenter& board = m_collaborators.statusCenter();
    QStringList lines;
    if (board.lastError())
        lines.append(QStringLiteral("note: ") + *board.lastError());
    if (board.pasteError())
        lines.append(QStringLiteral("pasteError: ") + *board.pasteError());
    // No value instead of an empty string lets statusReport leave out the line break too.
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

QString AppDelegate::statusReport() {
    // The line comes before the notes because building it registers the hot keys, and the notes
    // then show the board as that left it.
    QString report = statusLine();
    if (const std::optional<QString> notes = statusNotes())
        report += QLatin1Char('\n') + *notes;
    return report;
}

// Works on grapheme clusters so that a cut never splits a character. "Disk full\r\n" becomes
// "Disk_full_", the line break being one cluster. With the whitespace gone the text stays a single
// field in the space-separated status line. An error that is present but empty gives an empty
// text, not "n/a".
QString AppDelegate::saveErrorText(const std::optional<QString>& saveError) {
    if (!saveError)
        return QStringLiteral("n/a");
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *saveError);
    QString text;
    qsizetype start = 0;
    for (qsizetype count = 0; count < saveErrorLimit; ++count) {
        // The finder answers -1 once the text is used up, which ends the loop for anything shorter
        // than the limit. Boundaries are UTF-16 positions, so a cluster may be several units long
        // yet counts once.
        const qsizetype end = finder.toNextBoundary();
        if (end < 0)
            break;
        const QStringView cluster = QStringView(*saveError).sliced(start, end - start);
        if (isWhitespace(cluster))
            text += QLatin1Char('_');
        else
            text += cluster;
        start = end;
    }
    return text;
}

bool AppDelegate::isMenuIconShown() {
    // Asked afresh at every call, so the quit rule follows a changed preference or a tray that has
    // gone away.
    return m_collaborators.preferences().values().showMenuIcon && m_collaborators.hasTray();
}

// Saving comes before the exit call. The aboutToQuit signal that follows reaches
// applicationWillTerminate a second time, where m_terminated turns it into a no-op.
void AppDelegate::requestQuit() {
    if (applicationShouldTerminate() == TerminateReply::terminateCancel)
        return;
    applicationWillTerminate();
    m_collaborators.exitApplication(0);
}

void AppDelegate::quitProgram() {
    m_quitRequested = true;
    requestQuit();
    // Asking the application to exit returns to the caller, so this line is still reached.
    // Clearing the flag keeps it from deciding any later request.
    m_quitRequested = false;
}

void AppDelegate::quitForSessionEnd() {
    // Works like the flag in quitProgram, but marks the request as one with a reason, which
    // isQuitEventWithReason then reports to the quit rule.
    m_quitEventHasReason = true;
    requestQuit();
    m_quitEventHasReason = false;
}

AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate() {
    // Any one of these is enough to quit. The last matters for everyday use: without a menu icon
    // there would be no tray to stay in, so an ordinary request ends the program. The cheap flags
    // come first, and the preferences and tray are asked only if none is set.
    if (m_quitRequested || m_quitsForRelaunch || isQuitEventWithReason() || m_mode.selfTest ||
        !isMenuIconShown()) {
        m_collaborators.welcome().isTerminating = true;
        return TerminateReply::terminateNow;
    }
    if (m_collaborators.isHiddenForQuit())
        m_collaborators.unhideForQuit();
    closeTrackedWindows();
    // After the closing, so that the update sees which windows a close guard has kept open.
    m_collaborators.dockPresence().update(true);
    return TerminateReply::terminateCancel;
}

void AppDelegate::closeTrackedWindows() {
    // Closing runs each window's close guard, which may keep it open.
    for (QWidget* window : m_collaborators.dockPresence().trackedWindows()) {
        // A window that is not open is skipped, so its close guard does not run for nothing.
        if (window->isVisible() || window->isMinimized())
            window->close();
    }
}

void AppDelegate::applicationWillTerminate() {
    if (m_terminated)
        return;
    // Set before the work, so that a call arriving while it is under way returns at once.
    m_terminated = true;
    m_collaborators.cancelPastes();
    SnippetStore& library = m_collaborators.store();
    library.flushPendingSave();
    library.usage().flush();
    // Last, because it may wait for a clipboard manager, and by then the stores have been written.
    m_collaborators.handOverClipboard();
}

// Leaves m_terminated alone, so a quit after waking or after a session checkpoint still does its
// full work.
void AppDelegate::flushStoreOnSleep() {
    SnippetStore& library = m_collaborators.store();
    library.flushPendingSave();
    library.usage().flush();
}

void AppDelegate::applicationDidBecomeActive() {
    m_collaborators.preferences().refreshLoginStatus();
}

// Restores only the first minimised window and asks for the Snippets window when there is none.
// Each path answers true.
bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (hasVisibleWindows)
        return true;
    for (QWidget* window : m_collaborators.dockPresence().trackedWindows()) {
        if (window->isMinimized()) {
            window->showNormal();
            return true;
        }
    }
    m_collaborators.showSnippetsWindowLater();
    return true;
}

void AppDelegate::reopen() {
    // Taken once and used for both the visibility test and the search below, so a window created
    // in between is not considered.
    const QList<QWidget*> windows = DockPresence::applicationWindows();
    // The launch card is no window of the user's: shown, it must not stop the reopen.
    const bool hasVisibleWindows = std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return window->isVisible() && !window->isMinimized() && window->windowType() != Qt::ToolTip;
    });
    // This may restore a minimised window, and the loop below tests the windows as they are
    // afterwards, so that one can be brought to the front. A Snippets window requested for later
    // is not in the list, and the loop then finds nothing to raise.
    applicationShouldHandleReopen(hasVisibleWindows);
    // Launching a program again brings it forward: its first open window comes to the front.
    for (QWidget* window : m_collaborators.dockPresence().trackedWindows(windows)) {
        if (window->isVisible() && !window->isMinimized()) {
            m_collaborators.bringToFront(window);
            return;
        }
    }
}
