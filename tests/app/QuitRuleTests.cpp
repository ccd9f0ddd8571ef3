/*
 * Checks which requests end the program and which merely close its windows, and what is written in
 * either case. The tests call the delegate of a LaunchRig, which records exits, paste
 * cancellations and clipboard hand-overs instead of carrying them out, so the state after a quit
 * can still be examined. Real widgets stand for the open windows, and the saved library is read
 * back from disk. Reopening, SIGTERM and the close guard for unsaved drafts have tests of their
 * own.
 */
#include "library/UsageStore.h"
#include "platform/TerminationSignalSource.h"
#include "snippets_window/SettingsView.h"
#include "snippets_window/SnippetsCloseGuard.h"
#include "tests/app/LaunchRig.h"
#include "tests/support/TestSnippetsWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>

namespace {

// A window whose close guard may refuse, as the Snippets window does with unsaved drafts.
class GuardedWindow : public QWidget {
public:
    // May be changed between two requests, to let a window refuse first and give way later.
    bool refuseClose = false;

protected:
    // Ignoring the event makes close() fail and leaves the window visible; accepting it hides the
    // window.
    void closeEvent(QCloseEvent* event) override {
        if (refuseClose)
            event->ignore();
        else
            event->accept();
    }
};

// Open windows of the program: the tracked Snippets and settings windows, a minimised tracked window and a
// panel that the quit rule must leave alone.
struct OpenWindows {
    // The object names mark the tracked windows, and the panel has none. A minimised window still
    // counts as visible in Qt, so isVisible() tells for this one too whether it was closed.
    OpenWindows() {
        snippets.setObjectName("snippets");
        settings.setObjectName("preferences");
        minimized.setObjectName("preferences");
        snippets.show();
        settings.show();
        minimized.showMinimized();
        panel.show();
    }
    GuardedWindow snippets;
    GuardedWindow settings;
    GuardedWindow minimized;
    QWidget panel;
};

// Looks at the file and not at the store, so it is false until something has been saved. A missing
// file counts as not holding the label.
bool libraryFileHolds(const LaunchRig& rig, const QString& label) {
    QFile file(rig.folder.filePath("snippets.json"));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(label.toUtf8());
}

// Adds to the snippets already there. The check for unsaved changes makes sure that finding the
// label on disk later is due to the step under test.
void addUnsavedSnippet(LaunchRig& rig, const QString& label) {
    Snippet snippet = Snippet::makeNew();
    snippet.label = label;
    rig.store->setSnippets(rig.store->snippets() + QList{snippet});
    ASSERT_TRUE(rig.store->isDirty());
}

} // namespace

TEST(QuitRule, QuitsForTheProgramWideRequestsAndOtherwiseOnlyClosesTheWindows) {
    enum class Source { plainRequest, menuBarQuit, updaterRelaunch, sessionEnd };
    struct Case {
        const char* name;
        Source source;
        bool showMenuIcon;
        bool tray;
        QStringList extraArguments;
        bool quits;
    };
    // The plain request is the one that depends on circumstances: it stays only with the icon
    // shown, a tray present and no --selftest. Changing any one of the three turns the result into
    // a quit, as the last three rows show.
    const QList<Case> cases{
        {"tray Quit or SIGTERM, icon shown", Source::menuBarQuit, true, true, {}, true},
        {"tray Quit or SIGTERM, icon hidden", Source::menuBarQuit, false, true, {}, true},
        {"updater relaunch", Source::updaterRelaunch, true, true, {}, true},
        {"log out or shut down", Source::sessionEnd, true, true, {}, true},
        {"Ctrl+Q in a window, icon shown", Source::plainRequest, true, true, {}, false},
        {"Ctrl+Q in a window, icon hidden", Source::plainRequest, false, true, {}, true},
        {"Ctrl+Q in a window, no tray on the desktop", Source::plainRequest, true, false, {}, true},
        {"self-test", Source::plainRequest, true, true, {"--selftest"}, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new rig for each case, because a quit leaves its mark on the recorded counts and on
        // the welcome state.
        LaunchRig rig(QStringList{"keyquill"} + testCase.extraArguments, true);
        PreferenceValues values = rig.preferences.values();
        values.showMenuIcon = testCase.showMenuIcon;
        rig.preferences.setValues(values);
        rig.tray = testCase.tray;
        addUnsavedSnippet(rig, "Unsaved");
        OpenWindows windows;
        switch (testCase.source) {
        case Source::plainRequest:
            rig.delegate->requestQuit();
            break;
        case Source::menuBarQuit:
            rig.delegate->quitProgram();
            break;
        case Source::updaterRelaunch:
            // quitForRelaunch() only announces the relaunch; the one exit expected here comes from
            // the request that follows.
            rig.delegate->quitForRelaunch();
            rig.delegate->requestQuit();
            break;
        case Source::sessionEnd:
            rig.delegate->quitForSessionEnd();
            break;
        }
        // Whichever way the request came in, the reason must not remain set after it has been
        // handled.
        EXPECT_FALSE(rig.delegate->isQuitEventWithReason());
        EXPECT_EQ(rig.exits, testCase.quits ? QList{0} : QList<int>());
        EXPECT_EQ(rig.welcome.isTerminating, testCase.quits);
        EXPECT_EQ(rig.pasteCancellations, testCase.quits ? 1 : 0);
        EXPECT_EQ(rig.clipboardHandOvers, testCase.quits ? 1 : 0);
        EXPECT_EQ(libraryFileHolds(rig, "Unsaved"), testCase.quits);
        // Quitting leaves the windows to go with the process; staying closes the tracked ones.
        EXPECT_EQ(windows.snippets.isVisible(), testCase.quits);
        EXPECT_EQ(windows.settings.isVisible(), testCase.quits);
        EXPECT_EQ(windows.minimized.isVisible(), testCase.quits);
        EXPECT_TRUE(windows.panel.isVisible());
    }
}

// The tray's Quit forces only its own request; an updater about to relaunch forces every later one.
TEST(QuitRule, OnlyTheRelaunchForcesTheLaterRequests) {
    LaunchRig trayQuit;
    trayQuit.delegate->quitProgram();
    // This request falls under the ordinary rule again and just closes windows, so the list keeps
    // the single exit from the line before.
    trayQuit.delegate->requestQuit();
    EXPECT_EQ(trayQuit.exits, QList{0});

    LaunchRig relaunch;
    relaunch.delegate->quitForRelaunch();
    relaunch.delegate->requestQuit();
    relaunch.delegate->requestQuit();
    EXPECT_EQ(relaunch.exits, (QList{0, 0}));
}

TEST(QuitRule, StayingUnhidesClosesThroughTheGuardsAndForcesTheDockUpdate) {
    LaunchRig rig;
    OpenWindows windows;
    windows.snippets.refuseClose = true;
    // The policy follows the real windows; unforced updates wait while the program counts as hidden.
    rig.dock.windows = [&windows] {
        return QList{DockPresence::state(&windows.snippets), DockPresence::state(&windows.settings)};
    };
    // Stays true for the whole test, as the unhide hook only counts. An unforced update would
    // therefore never get through, and the change to accessory at the end proves that the delegate
    // forces it.
    bool hidden = true;
    rig.dock.isHidden = [&hidden] { return hidden; };
    rig.dock.update(true);
    ASSERT_EQ(rig.dock.policy(), DockPresence::ActivationPolicy::regular);
    int unhides = 0;
    rig.delegate->collaborators().isHiddenForQuit = [&hidden] { return hidden; };
    rig.delegate->collaborators().unhideForQuit = [&unhides] { ++unhides; };

    // First round: the settings window closes, the Snippets window refuses, and with one window
    // left the policy stays regular.
    rig.delegate->requestQuit();
    EXPECT_EQ(unhides, 1);
    EXPECT_TRUE(rig.exits.isEmpty());
    EXPECT_TRUE(windows.snippets.isVisible());
    EXPECT_FALSE(windows.settings.isVisible());
    // The refusing window keeps the Dock icon.
    EXPECT_EQ(rig.dock.policy(), DockPresence::ActivationPolicy::regular);

    // Second round: nothing refuses any more, so no window is left and the policy drops to
    // accessory. The program still does not exit.
    windows.snippets.refuseClose = false;
    rig.delegate->requestQuit();
    EXPECT_EQ(unhides, 2);
    EXPECT_FALSE(windows.snippets.isVisible());
    EXPECT_EQ(rig.dock.policy(), DockPresence::ActivationPolicy::accessory);
    EXPECT_EQ(rig.appliedPolicies.constLast(), DockPresence::ActivationPolicy::accessory);
    EXPECT_TRUE(rig.exits.isEmpty());
}

TEST(QuitRule, TerminationFlushRunsOnceAndSleepWritesWithoutTouchingPastes) {
    LaunchRig rig;
    addUnsavedSnippet(rig, "Before sleep");
    const QString usageFile = rig.folder.filePath("usage.json");
    // Shows that the file found after the sleep was written by it.
    ASSERT_FALSE(QFile::exists(usageFile));

    // The program goes on after sleep, so both stores are written but a running paste is left
    // alone.
    rig.delegate->flushStoreOnSleep();
    EXPECT_TRUE(libraryFileHolds(rig, "Before sleep"));
    EXPECT_TRUE(QFile::exists(usageFile));
    EXPECT_EQ(rig.pasteCancellations, 0);
    EXPECT_TRUE(rig.exits.isEmpty());

    addUnsavedSnippet(rig, "Before quitting");
    // Termination can be announced more than once; the second call must not cancel pastes or hand
    // over the clipboard again.
    rig.delegate->applicationWillTerminate();
    rig.delegate->applicationWillTerminate();
    EXPECT_TRUE(libraryFileHolds(rig, "Before quitting"));
    EXPECT_EQ(rig.pasteCancellations, 1);
    EXPECT_EQ(rig.clipboardHandOvers, 1);
}

TEST(QuitRule, TheSessionManagerEndingTheSessionQuitsEvenWithTheIconShown) {
    LaunchRig rig;
    rig.runStep("watchTerminationRequests");
    QObject* delegate = rig.delegate.get();
    // A quit asked for inside the program is not the session's end.
    QEvent ownQuit(QEvent::Quit);
    EXPECT_FALSE(delegate->eventFilter(qApp, &ownQuit));
    EXPECT_TRUE(rig.exits.isEmpty());

    QEvent sessionQuit(QEvent::Quit);
    // Sets the flag that Qt gives to events from the window system, which is how the filter tells
    // the session's end apart. Returning true then keeps the application from handling the event
    // as well.
    QSpontaneKeyEvent::setSpontaneous(&sessionQuit);
    EXPECT_TRUE(delegate->eventFilter(qApp, &sessionQuit));
    EXPECT_EQ(rig.exits, QList{0});
    EXPECT_TRUE(rig.welcome.isTerminating);
    EXPECT_FALSE(rig.delegate->isQuitEventWithReason());
}

TEST(Reopen, ShowsAMinimisedWindowOrElseTheSnippetsWindow) {
    {
        SCOPED_TRACE("a visible window");
        LaunchRig rig;
        OpenWindows windows;
        rig.delegate->reopen();
        // With a window visible, the minimised one is left as it is and no new window is asked
        // for.
        EXPECT_EQ(rig.snippetsWindowRequests, 0);
        EXPECT_TRUE(windows.minimized.isMinimized());
        // One open tracked window comes to the front, as when a program is launched again.
        ASSERT_EQ(rig.frontedWindows.size(), 1);
        // Both windows qualify, and which of them comes to the front is left open.
        EXPECT_TRUE(rig.frontedWindows[0] == &windows.snippets || rig.frontedWindows[0] == &windows.settings);
    }
    {
        SCOPED_TRACE("only a minimised window");
        LaunchRig rig;
        // The only tracked window, so reopening has to restore it rather than ask for the Snippets
        // window.
        GuardedWindow minimized;
        minimized.setObjectName("snippets");
        minimized.showMinimized();
        EXPECT_TRUE(rig.delegate->applicationShouldHandleReopen(false));
        EXPECT_FALSE(minimized.isMinimized());
        EXPECT_TRUE(minimized.isVisible());
        EXPECT_EQ(rig.snippetsWindowRequests, 0);
    }
    {
        SCOPED_TRACE("no window");
        LaunchRig rig;
        // Carries a tracked name but was never shown, so it must neither count as a window to
        // restore nor be brought up.
        QWidget closed;
        closed.setObjectName("snippets");
        EXPECT_TRUE(rig.delegate->applicationShouldHandleReopen(false));
        EXPECT_EQ(rig.snippetsWindowRequests, 1);
        EXPECT_FALSE(closed.isVisible());
    }
}

TEST(TerminationSignalSource, DeliversSigtermAsAnEventOfTheLoop) {
    // Has to exist before the signal is sent, since SIGTERM would otherwise end the test program
    // by default; the check that it is active guards against that.
    TerminationSignalSource source;
    ASSERT_TRUE(source.isActive());
    QSignalSpy received(&source, &TerminationSignalSource::received);
    // Blocked in this thread, the signal waits for the source to read it.
    pthread_kill(pthread_self(), SIGTERM);
    // Nothing is delivered until the event loop runs, which happens in the wait that follows.
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(received.wait(30000));
    EXPECT_EQ(received.size(), 1);
}

// Ctrl+Q in a window with the tray icon shown closes the windows, so the real Snippets window's guard asks
// about unsaved drafts and keeps its window open until the answer.
TEST(QuitRule, QuittingGoesThroughTheSnippetsWindowsCloseGuard) {
    LaunchRig rig;
    TestSnippetsWindow snippets(*rig.store, rig.scheduler, rig.board,
                                rig.pathOf(QStringLiteral("defaults.ini")));
    Snippet draft = Snippet::makeNew();
    draft.label = QStringLiteral("Greeting");
    rig.store->setSnippets({draft});
    // The draft differs from the stored snippet, which has no text of its own here, and so gives
    // the guard something to ask about.
    rig.store->setDraft(QStringLiteral("Hello there"), draft.id, true);
    QWidget window;
    window.setObjectName(SnippetsWindowModel::windowIdentifier);
    // The window owns the view through the parent pointer and, declared after the rig and the
    // model, is destroyed before the objects the view refers to. A plain widget takes the place of
    // the one the factory would create.
    new SettingsView(
        snippets.model, rig.windows, rig.windowRequests,
        [](QWidget* parent, std::function<void(int, int)>, std::function<void(RecordingEndReason)>) {
            return new QWidget(parent);
        },
        {}, &window);
    window.show();

    // The request returns while the question is still open: one alert is shown, the window stays,
    // and the program does not exit.
    rig.delegate->requestQuit();
    EXPECT_TRUE(rig.exits.isEmpty());
    ASSERT_EQ(snippets.alerts.shown.size(), 1);
    EXPECT_EQ(snippets.alerts.shown.front().alert.messageText,
              QStringLiteral("1 snippet has unsaved changes."));
    EXPECT_TRUE(window.isVisible());
    // Answer 0 lets the window close and keeps the draft's text in the store, so closing loses
    // nothing.
    snippets.alerts.answerLast(0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(rig.store->drafts().draft(draft.id), QStringLiteral("Hello there"));
}
