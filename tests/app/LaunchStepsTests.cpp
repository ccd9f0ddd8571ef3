/*
 * Runs the delegate's launch steps on a LaunchRig, in sequence or singly, and checks the order,
 * the exit status, the output and the work put off to the scheduler. Delayed work happens only
 * when a test moves the rig's manual clock, which allows checks just before and just after a
 * deadline. Tests that need the real wiring between shortcuts, windows and models build
 * AppServices on fakes instead. In both setups the services hold pointers into the rig and the
 * fakes, so those have to live longer.
 */
#include "app/AppServices.h"
#include "app/SceneWindows.h"
#include "hotkeys/QuickPickerShortcut.h"
#include "hotkeys/SnippetsShortcut.h"
#include "library/UsageStore.h"
#include "platform/UndoManager.h"
#include "snippets_window/SnippetTextEdit.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/app/LaunchRig.h"
#include "tests/support/TestSnippet.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "tests/support/fakes/FakeWindowActivation.h"
#include "window_requests/AppWindow.h"
#include "window_requests/WindowFront.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QDir>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The expected order, to be kept in step with the delegate's own list. The first three entries are
// also what runs in a mode that ends at the command line, so a step put before handleCommandLine
// changes the prefix length used below.
const QStringList allSteps{
    "setAccessoryPolicy",
    "startDockPresence",
    "handleCommandLine",
    "handOverToRunningInstance",
    "watchTerminationRequests",
    "watchSleep",
    "openLibrary",
    "startUpdater",
    "requestPostEventAccess",
    "scheduleSnippetsWindowWithoutMenuIcon",
    "scheduleShortcutRegistration",
    "subscribeHotKeysToSnippets",
    "showLaunchSplash",
};

// Counts the requests for the Snippets window (no object) posted to `requests` while it lives.
struct SnippetsWindowRequests {
    explicit SnippetsWindowRequests(WindowRequests& requests) {
        connection = QObject::connect(&requests, &WindowRequests::openSettingsRequest,
                                      [this](const WindowRequests::Object& object) {
                                          // Only a request that names no object counts; one for a
                                          // particular object holds another alternative of the
                                          // variant.
                                          if (std::holds_alternative<std::monostate>(object))
                                              ++count;
                                      });
    }
    // The lambda captures this and has no context object that would end the connection, so a
    // request posted after the counter is gone would write to freed memory.
    ~SnippetsWindowRequests() { QObject::disconnect(connection); }
    int count = 0;
    QMetaObject::Connection connection;
};

// The services with the library open, on fake desktop pieces.
struct ServicesOnFakes {
    ServicesOnFakes() { services.openLibrary(); }

    // The order of the members matters: services is declared last, so it is built after the pieces
    // it points to and destroyed before them.
    LaunchRig rig;
    FakeHotKeyBackend backend;
    FakePasteboard pasteboard;
    FakeWindowActivation windows;
    AppServices services{{.scheduler = &rig.scheduler,
                          .statusBoard = &rig.board,
                          .store = rig.store.get(),
                          .hotKeyBackend = &backend,
                          .pasteboard = &pasteboard,
                          .postKeystroke = [] { return true; },
                          .windows = &windows,
                          .livePreferences = false}};
};

} // namespace

TEST(LaunchSteps, RunInTheirOrderAndTheModesStopAfterTheCommandLine) {
    struct Case {
        QStringList arguments;
        bool selfTestBuild;
        std::optional<int> status;
        QByteArray message;
    };
    // Without a status the launch runs to the end. Status 64 comes with a message that says why
    // the arguments were refused: --snapshot needs --selftest, and --selftest needs a self-test
    // build even when --status is given too. In such a build the pair prints the status line and
    // gives 0.
    const QList<Case> cases{
        {{}, false, std::nullopt, {}},
        {{"--status"}, false, 0, "status: trusted=false snippets=0 conflicts=0 duplicates=0 saveError=n/a\n"},
        {{"--snapshot"}, false, 64, "--snapshot requires --selftest\n"},
        {{"--snapshot", "--selftest"}, false, 64, "--selftest needs a DEBUG build: DEBUG=1 ./build.sh\n"},
        {{"--status", "--selftest"}, false, 64, "--selftest needs a DEBUG build: DEBUG=1 ./build.sh\n"},
        {{"--selftest", "--status"},
         true,
         0,
         "status: trusted=false snippets=0 conflicts=0 duplicates=0 saveError=n/a\n"},
        // Whole words only.
        {{"--status=1", "--snapshots"}, false, std::nullopt, {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.join(' ').toStdString());
        LaunchRig rig(QStringList{"keyquill"} + testCase.arguments, testCase.selfTestBuild);
        // Has to come before the launch, since it wraps the steps that the launch is about to run.
        rig.recordSteps();
        EXPECT_EQ(rig.delegate->applicationDidFinishLaunching(), testCase.status);
        // A status returned by handleCommandLine, the third step, ends the launch, so the
        // remaining ten must not appear.
        EXPECT_EQ(rig.stepsRun, testCase.status ? allSteps.mid(0, 3) : allSteps);
        EXPECT_EQ(rig.standardError, testCase.message);
        // The activation policy is set before anything else, modes included.
        EXPECT_EQ(rig.appliedPolicies, QList{DockPresence::ActivationPolicy::accessory});
        EXPECT_TRUE(rig.dock.isStarted());
        EXPECT_TRUE(rig.registrations.isEmpty() || testCase.status == 0);
    }
}

TEST(LaunchSteps, StatusModePrintsTheNotesAfterTheLine) {
    LaunchRig rig({"keyquill", "--status"});
    // Set on the board before the launch, because the report is written while the launch runs and
    // reads the board through the rig's callback.
    rig.board.setLastError(QStringLiteral("Library notice."));
    rig.board.setPasteError(QStringLiteral("Couldn't paste."));
    EXPECT_EQ(rig.delegate->applicationDidFinishLaunching(), 0);
    EXPECT_EQ(rig.standardError, "status: trusted=false snippets=0 conflicts=0 duplicates=0 saveError=n/a\n"
                                 "note: Library notice.\n"
                                 "pasteError: Couldn't paste.\n");
}

TEST(LaunchSteps, WithoutAShownMenuIconTheSnippetsWindowOpensOneSecondLater) {
    struct Case {
        bool showMenuIcon;
        bool tray;
        int requests;
    };
    // The window is the way in when no icon can be seen, whether the preference hides it or the
    // desktop has no tray. Either reason is enough on its own.
    for (const Case& testCase : {Case{true, true, 0}, Case{false, true, 1}, Case{true, false, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << "showMenuIcon " << testCase.showMenuIcon << ", tray " << testCase.tray);
        LaunchRig rig;
        // All values are read, one is changed and the whole set is written back, so the others
        // keep their defaults.
        PreferenceValues values = rig.preferences.values();
        values.showMenuIcon = testCase.showMenuIcon;
        rig.preferences.setValues(values);
        rig.tray = testCase.tray;
        SnippetsWindowRequests requests(rig.windowRequests);
        rig.runStep("scheduleSnippetsWindowWithoutMenuIcon");
        // One millisecond short of the delay nothing may have been asked for. The next advance
        // reaches exactly one second, and the ten seconds after it show that the request is not
        // repeated.
        rig.scheduler.advance(0.999);
        EXPECT_EQ(requests.count, 0);
        rig.scheduler.advance(0.001);
        EXPECT_EQ(requests.count, testCase.requests);
        rig.scheduler.advance(10);
        EXPECT_EQ(requests.count, testCase.requests);
    }
}

TEST(LaunchSteps, HotKeysRegisterOnceOnTheNextTurnThenOnEveryChangeOfTheSnippets) {
    LaunchRig rig;
    const Snippet first = makeSnippet("First");
    // Set before the launch, so this change comes too early for the subscription and must not
    // cause a registration of its own.
    rig.store->setSnippets({first});
    ASSERT_EQ(rig.delegate->applicationDidFinishLaunching(), std::nullopt);
    EXPECT_TRUE(rig.registrations.isEmpty());
    rig.scheduler.runDue();
    ASSERT_EQ(rig.registrations.size(), 1);
    EXPECT_EQ(rig.registrations[0], QList{first});
    // A second turn adds nothing: the scheduled registration happens once.
    rig.scheduler.runDue();
    EXPECT_EQ(rig.registrations.size(), 1);

    const Snippet second = makeSnippet("Second");
    rig.store->setSnippets({first, second});
    // No scheduler turn is needed here, because after launch a change registers at once and passes
    // the full new list, not just the difference.
    ASSERT_EQ(rig.registrations.size(), 2);
    EXPECT_EQ(rig.registrations[1], (QList{first, second}));
    rig.store->setSnippets({second});
    ASSERT_EQ(rig.registrations.size(), 3);
    EXPECT_EQ(rig.registrations[2], QList{second});
}

// The usage record must come from the step alone. One rig writes the library file, and a second
// rig, whose usage data has not seen the snippet, loads a copy of it. The second half does the
// same with a library that is read-only and expects the usage data to stay as it was.
TEST(LaunchSteps, OpeningTheLibraryReconcilesTheUsageCountsUnlessItIsReadOnly) {
    LaunchRig writable;
    const Snippet snippet = makeSnippet("Greeting");
    // Written to the file behind the store's back, so that the store knows it only from loading.
    writable.store->setSnippets({snippet});
    // Saving is deferred, so without the flush the file copied below might lack the snippet.
    writable.store->flushPendingSave();
    LaunchRig reloaded;
    // QFile::copy refuses to overwrite, so an existing file has to go first.
    QFile::remove(reloaded.folder.filePath("snippets.json"));
    QFile::copy(writable.folder.filePath("snippets.json"), reloaded.folder.filePath("snippets.json"));
    reloaded.open();
    // Checked before the step, or a record made by loading could pass for the step's work.
    ASSERT_FALSE(reloaded.store->usage().data().snippets.contains(UsageStore::recordKey(snippet.id)));
    reloaded.runStep("openLibrary");
    const UsageStore::Record* record =
        reloaded.store->usage().data().snippets.find(UsageStore::recordKey(snippet.id));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, QStringLiteral("Greeting"));

    // A library that cannot be read (here a folder where the file should be) stays read-only.
    LaunchRig unreadable;
    QDir(unreadable.folder.path()).mkdir("snippets.json");
    unreadable.open();
    ASSERT_TRUE(unreadable.store->isReadOnly());
    // A copy taken before the step, to compare the complete data and not only one record.
    const UsageStore::File before = unreadable.store->usage().data();
    unreadable.runStep("openLibrary");
    EXPECT_EQ(unreadable.store->usage().data(), before);
}

TEST(LaunchSteps, TheWindowShortcutAsksForTheSnippetsWindow) {
    ServicesOnFakes fakes;
    AppServices& services = fakes.services;
    SnippetsWindowRequests requests(services.windowRequests());
    // Emitting the signal takes the place of the key press, so only the wiring from shortcut to
    // window request is tested.
    emit services.snippetsShortcut().pressed();
    EXPECT_EQ(requests.count, 1);
}

// The Quick Picker, asked for while a window is still being brought forward, keeps the keyboard.
TEST(LaunchSteps, TheQuickPickerShortcutEndsTheFrontRequestInProgress) {
    ServicesOnFakes fakes;
    AppServices& services = fakes.services;
    QWidget window;
    services.windowFront().bringToFront(&window);
    // Without a request in progress the final check would pass even if the shortcut did nothing.
    ASSERT_TRUE(services.windowFront().request().has_value());
    emit services.quickPickerShortcut().pressed();
    EXPECT_FALSE(services.windowFront().request().has_value());
}

// Quitting takes the root down with the Snippets window still open and a draft typed into its editor. The
// model's typing steps leave the undo manager as the model goes, and the editor hears of it: the window must
// be gone by then, or the editor runs on a model that is being destroyed.
TEST(LaunchSteps, TakingTheRootDownFreesTheOpenWindowsBeforeTheModelsTheyShow) {
    LaunchRig rig;
    FakeHotKeyBackend backend;
    FakePasteboard pasteboard;
    FakeWindowActivation activation;
    // Built on the heap and not through ServicesOnFakes, because the test has to destroy the
    // services itself while the rig and the fakes are still alive.
    auto services = std::make_unique<AppServices>(AppServices::Parts{.scheduler = &rig.scheduler,
                                                                     .statusBoard = &rig.board,
                                                                     .store = rig.store.get(),
                                                                     .hotKeyBackend = &backend,
                                                                     .pasteboard = &pasteboard,
                                                                     .postKeystroke = [] { return true; },
                                                                     .windows = &activation,
                                                                     .livePreferences = false});
    services->openLibrary();
    const Snippet snippet = makeSnippet(QStringLiteral("Drafted"));
    rig.store->setSnippets({snippet});
    // Selected before the window opens, so that the editor comes up on this snippet and the typing
    // becomes its draft.
    services->snippetsWindow().list().setSelectedID(snippet.id);
    services->sceneWindows().open(AppWindow(AppWindow::snippets).sceneIdentifier());
    // QPointer turns null when the widget is deleted, which lets the test see the moment the
    // window goes without owning it.
    const QPointer<QWidget> window =
        services->sceneWindows().window(AppWindow(AppWindow::snippets).sceneIdentifier());
    ASSERT_NE(window, nullptr);
    SnippetTextEdit* editor = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        editor = window->findChild<SnippetTextEdit*>();
        return editor != nullptr && editor->isVisible();
    }));
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral(" unsaved"));
    // Both the draft and an undo step must exist, or the teardown would have nothing to take back
    // and the order would not be put to the test.
    ASSERT_TRUE(rig.store->drafts().draft(snippet.id).has_value());
    ASSERT_TRUE(services->snippetsWindow().undoManager().canUndo());

    bool windowOutlivedItsModel = false;
    // The signal comes while the model is being destroyed, so the lambda notes whether the window
    // still lives at that very moment. Looking only after reset could not tell which of the two
    // went first.
    QObject::connect(&services->snippetsWindow(), &QObject::destroyed,
                     [&] { windowOutlivedItsModel = !window.isNull(); });
    services.reset();
    EXPECT_FALSE(windowOutlivedItsModel);
    EXPECT_TRUE(window.isNull());
}
