/*
 * Checks the commands the program offers outside the tray menu: when they are enabled, which
 * windows carry them and what they post when chosen. The tests share one set of services for the
 * whole process, so the store, the window registry and a Snippets window outlast a single test,
 * and a test that changes them has to put them back or cope with what it finds. Each test that
 * needs the commands builds its own KeyquillApp on top of those services. The last test follows an
 * import from file to undo across the opening of the Snippets window.
 */
#include "app/AppServices.h"
#include "app/KeyquillApp.h"
#include "app/SceneWindows.h"
#include "import_export/ImportSheet.h"
#include "import_export/ImportWindow.h"
#include "import_export/SnippetIO.h"
#include "library/DraftStore.h"
#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/UndoManager.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "tests/support/fakes/FakeWindowActivation.h"
#include "window_requests/AppWindow.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// One composition root for the process, as the program has (the windows' models keep what it built), on
// in-memory stand-ins for the desktop: the X11 pieces stay unmade for the tests that start their own display.
struct FakeDesktopRoot {
    // The fakes come before the services, which receive their addresses, so they exist by the time
    // the services are constructed.
    FakeHotKeyBackend backend;
    FakePasteboard pasteboard;
    FakeWindowActivation windows;
    AppServices services{{.hotKeyBackend = &backend,
                          .pasteboard = &pasteboard,
                          .postKeystroke = [] { return true; },
                          .windows = &windows,
                          .mode = LaunchMode::fromArguments(QCoreApplication::arguments())}};
    FakeDesktopRoot() { services.openLibrary(); }
};

AppServices& services() {
    // Built at the first call and never deleted. The first call has to come after the application
    // object exists, because the launch mode is read from its arguments, and nothing is torn down
    // at exit after that object has gone.
    static FakeDesktopRoot* const root = new FakeDesktopRoot;
    return root->services;
}

// The objects of the window requests posted while it lives, as text.
struct PostedRequests {
    PostedRequests() {
        connection = QObject::connect(&services().windowRequests(), &WindowRequests::openSettingsRequest,
                                      [this](const WindowRequests::Object& object) {
                                          if (const auto* kind = std::get_if<AppWindow>(&object))
                                              posted.append("AppWindow " + kind->rawValue());
                                          else if (const auto* text = std::get_if<QString>(&object))
                                              posted.append("text " + *text);
                                          else
                                              posted.append("nothing");
                                      });
    }
    // The services outlive this object, so the connection must be cut before the list it appends
    // to disappears.
    ~PostedRequests() { QObject::disconnect(connection); }
    QStringList posted;
    QMetaObject::Connection connection;
};

// The title must match exactly, unlike a search by its beginning. A title that no command has
// gives null, so a caller that triggers the result directly relies on the command being there.
QAction* command(const KeyquillApp& app, const QString& title) {
    for (QAction* action : app.menuCommands()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

} // namespace

TEST(MenuCommands, SaveVersionAndRevertFollowTheActiveSnippetsWindowAndItsDraft) {
    KeyquillApp app(services(), LaunchMode(), false);
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
    QAction* saveVersion = command(app, KeyquillApp::saveVersionTitle);
    QAction* revert = command(app, KeyquillApp::revertTitle);
    ASSERT_NE(saveVersion, nullptr);
    ASSERT_NE(revert, nullptr);
    EXPECT_EQ(saveVersion->shortcut(), QKeySequence("Ctrl+S"));

    SnippetStore& store = services().store();
    Snippet snippet = Snippet::makeNew();
    snippet.text = "saved";
    store.setSnippets({snippet});
    services().snippetsWindow().list().setSelectedID(snippet.id);
    store.drafts().setDraft(QStringLiteral("unsaved"), snippet.id);

    QWidget snippetsWindow;
    snippetsWindow.setObjectName("snippets");
    services().windowRegistry().setWindow(AppWindow::snippets, &snippetsWindow);
    QWidget settingsWindow;
    settingsWindow.setObjectName("preferences");
    QWidget welcomeWindow;
    welcomeWindow.setObjectName("welcome");
    for (QWidget* window : {&snippetsWindow, &settingsWindow, &welcomeWindow})
        window->show();

    struct Case {
        const char* name;
        QWidget* active;
        bool draft;
        bool enabled;
    };
    // The draft stays in place while the active window changes, and then the right window is tried
    // without one. Together the cases show that both conditions are needed and that neither is
    // enough.
    for (const Case& testCase : {Case{"Snippets window with a draft", &snippetsWindow, true, true},
                                 Case{"settings window", &settingsWindow, true, false},
                                 Case{"Welcome window", &welcomeWindow, true, false},
                                 Case{"Snippets window without a draft", &snippetsWindow, false, false}}) {
        SCOPED_TRACE(testCase.name);
        store.drafts().setDraft(testCase.draft ? std::optional<QString>("unsaved") : std::nullopt,
                                snippet.id);
        // Sets the active window inside Qt without waiting for the desktop, and the states are
        // then refreshed by an explicit call.
        QApplication::setActiveWindow(testCase.active);
        app.updateCommandStates();
        EXPECT_EQ(saveVersion->isEnabled(), testCase.enabled);
        EXPECT_EQ(revert->isEnabled(), testCase.enabled);
    }
    // The registered window lives on this test's stack while the registry lives on, so the entry
    // is cleared before the window is destroyed. Emptying the store keeps the snippet from
    // reaching later tests.
    services().windowRegistry().setWindow(AppWindow::snippets, nullptr);
    store.setSnippets({});
}

TEST(MenuCommands, SceneWindowsCarryTheCommandsOnceActive) {
    KeyquillApp app(services(), LaunchMode(), false);
    QWidget settingsWindow;
    settingsWindow.setObjectName("preferences");
    QWidget panel;
    for (QWidget* window : {&settingsWindow, &panel}) {
        window->show();
        // The spy is in place before activation is requested, so a focus change that comes at once
        // is not missed.
        QSignalSpy focused(qApp, &QGuiApplication::focusWindowChanged);
        window->windowHandle()->requestActivate();
        ASSERT_TRUE(focused.wait(30000));
    }
    // Both windows have had the focus, yet only the one with a known object name received the
    // commands; the panel has no name and stays without them.
    EXPECT_EQ(settingsWindow.actions(), app.menuCommands());
    EXPECT_TRUE(panel.actions().isEmpty());
}

TEST(MenuCommands, SettingsPostsItsTextWhileHelpAndAboutPostWindowKinds) {
    KeyquillApp app(services(), LaunchMode(), false);
    PostedRequests requests;
    command(app, KeyquillApp::settingsTitle)->trigger();
    command(app, KeyquillApp::helpTitle)->trigger();
    command(app, KeyquillApp::aboutTitle)->trigger();
    EXPECT_EQ(requests.posted, (QStringList{"text preferences", "AppWindow help", "AppWindow about"}));
    EXPECT_EQ(command(app, KeyquillApp::settingsTitle)->shortcut(), QKeySequence("Ctrl+,"));
    EXPECT_EQ(command(app, KeyquillApp::quitTitle)->shortcut(), QKeySequence("Ctrl+Q"));
}

TEST(MenuCommands, HelpLinksOpenTheSettingsWindowAtHelp) {
    KeyquillApp app(services(), LaunchMode(), false);
    PostedRequests requests;
    // The request is there as soon as the call returns, so the link is handled inside the process.
    // Its topic does not appear in the request, which names only the window kind.
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl("keyquill-help:troubleshooting")));
    EXPECT_EQ(requests.posted, (QStringList{"AppWindow help"}));
}

// An import confirmed while no Snippets window exists keeps its undo; the window, once shown, takes it.
TEST(MenuCommands, AnImportWithoutTheSnippetsWindowBecomesUndoableWhenTheWindowOpens) {
    // An earlier test may have left this window open in the shared services. Closing it may delete
    // it only later, so the guarded pointer is watched until it turns null.
    if (QPointer<QWidget> open = services().windowRegistry().window(AppWindow::snippets)) {
        open->close();
        ASSERT_TRUE(waitUntil([&] { return open.isNull(); }));
    }
    SnippetStore& store = services().store();
    Snippet kept = Snippet::makeNew();
    kept.text = "kept";
    store.setSnippets({kept});
    QTemporaryDir folder;
    Snippet incoming = Snippet::makeNew();
    incoming.text = "incoming";
    QFile file(folder.filePath("in.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(SnippetJSON::encodeArray({incoming}, false));
    // Closing writes out what is still buffered, so the import below reads the complete file.
    file.close();

    SnippetIO& io = services().snippetIO();
    // Answers in place of the file dialog, which would otherwise wait for a person.
    io.openPanel = [&] { return std::optional<QString>(file.fileName()); };
    io.beginImport(store);
    ASSERT_NE(io.previewWindow(), nullptr);
    EXPECT_TRUE(io.isStandalonePreview());
    io.previewWindow()->sheet().importButton().click();
    ASSERT_EQ(store.snippets().size(), 2);
    // The store already holds both snippets, but no window's undo manager can take the step yet,
    // so the importer keeps it.
    EXPECT_TRUE(io.hasPendingImportUndo());

    services().sceneWindows().open(AppWindow(AppWindow::snippets).sceneIdentifier());
    UndoManager& undoManager = services().snippetsWindow().undoManager();
    // Opening the window moves the step instead of copying it: the importer has nothing pending
    // any more, and the window's undo manager can undo.
    EXPECT_FALSE(io.hasPendingImportUndo());
    ASSERT_TRUE(undoManager.canUndo());
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Import"));
    undoManager.undo();
    // Undo takes out the imported snippet only and leaves the one that was there before.
    EXPECT_EQ(store.snippets(), QList<Snippet>{kept});
    // Closes the window so that the shared services are not left with one that this test opened.
    services().windowRegistry().window(AppWindow::snippets)->close();
}
