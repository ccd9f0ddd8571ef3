/*
 * Builds the windows of the scenes on demand and finds them again by scene identifier. `open`
 * looks in m_windows first and calls makeWindow only when nothing is there; a closed window
 * deletes itself, which clears its QPointer, so the same lookup then leads to a new one. Each
 * window is a SceneWindow around a root view, and its callback runs inside `show()`. For the
 * Snippets and settings windows that callback syncs the menu icon, lets the window's
 * SettingsOpener take over the dispatcher, and then checks for a pending front request.
 */
#include "app/SceneWindows.h"

#include "app/SceneWindow.h"
#include "app/WindowOpenDispatcher.h"
#include "controls/BuildInfo.h"
#include "controls/ShortcutSearchRecorder.h"
#include "info_windows/ReleaseNotes.h"
#include "info_windows/ReleaseNotesView.h"
#include "info_windows/WelcomeView.h"
#include "info_windows/WelcomeWindowModel.h"
#include "library/StatusCenter.h"
#include "platform/UndoManager.h"
#include "preferences/PreferencesModel.h"
#include "settings_window/OneWindowModel.h"
#include "settings_window/OneWindowView.h"
#include "snippets_window/SettingsView.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "window_requests/AppWindow.h"
#include "window_requests/WindowFront.h"
#include "window_requests/WindowRegistry.h"

#include <QLayout>
#include <QScreen>
#include <algorithm>

// The Models struct is copied, but its references still point at the caller's objects; those and
// the three services must outlive this object and its windows.
SceneWindows::SceneWindows(WindowOpenDispatcher& dispatcher, WindowFront& front, WindowRegistry& windows,
                           Models models, QObject* parent)
    : QObject(parent), m_dispatcher(dispatcher), m_front(front), m_registry(windows), m_models(models) {}

// Showing a window that is already visible sends no new show event, so the scene's callback runs
// when the window comes up, not on each call.
void SceneWindows::open(const QString& sceneIdentifier) {
    QWidget* window = this->window(sceneIdentifier);
    if (!window) {
        window = makeWindow(sceneIdentifier);
        if (!window)
            return;
        // A scene's window is freed when it closes; opening the scene again builds a new one.
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Stored before `show()`, so code run from the show callback already finds this window;
        // the insert also replaces the cleared entry of a closed one.
        m_windows.insert(sceneIdentifier, window);
    }
    // Only the minimized bit is removed, so a window that was maximized before comes back
    // maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

// An identifier that was never opened and one whose window has been deleted both give null. The
// pointer dies with the window, so callers should look it up again instead of keeping it.
QWidget* SceneWindows::window(const QString& sceneIdentifier) const {
    return m_windows.value(sceneIdentifier);
}

// Called directly, this returns a hidden window that is not in m_windows and does not delete
// itself on close; `open` adds both for its own windows.
QWidget* SceneWindows::makeSnippetsWindow() {
    auto* root = new SettingsView(m_models.snippets, m_registry, m_models.requests,
                                  m_models.makeShortcutRecorder, m_models.makeSnippetEditor);
    // Runs once, right here, so snippetsViewMade must be set before the window is built.
    // snippetsWindowShown is read through `this` at each showing and can be replaced later.
    snippetsViewMade(*root);
    // The opener is a child of the root view, which the layout makes a child of the window, so the
    // plain pointer in the callback stays valid as long as the window can be shown.
    SettingsOpener* opener = makeOpener(root);
    auto* window = new SceneWindow(root, [this, opener, &preferences = m_models.preferences, &front = m_front,
                                          &windows = m_registry](QWidget* shown) {
        preferences.syncMenuIcon();
        opener->appear();
        // The Welcome window a first launch offers stays in front: this one asks for no keyboard then.
        const QWidget* welcome = windows.window(AppWindow::welcome);
        if (welcome == nullptr || !welcome->isVisible())
            front.frontIfPending(shown, AppWindow::snippets);
        snippetsWindowShown(shown);
    });
    window->setWindowTitle(QStringLiteral("Snippets"));
    window->setObjectName(SnippetsWindowModel::windowIdentifier);
    auto* menuBar = new WindowMenuBar(m_models.shellCommands(), &m_models.snippets.undoManager(), window);
    menuBar->addFileActions(root->fileActions());
    // The window is a plain QWidget, so the layout holds the menu bar; it is placed above the
    // content.
    window->layout()->setMenuBar(menuBar);
    window->resize(SettingsView::defaultWindowSize(*window));
    return window;
}

// The action captures `this` unguarded, so this object must outlive every use of the opener and of
// the operations it hands to the dispatcher, which carry copies of the action.
SettingsOpener* SceneWindows::makeOpener(QObject* parent) {
    return new SettingsOpener([this](const QString& sceneIdentifier) { open(sceneIdentifier); }, m_dispatcher,
                              m_models.welcome, m_models.settings, m_front, m_registry, parent);
}

// Returns the window hidden and unregistered; `open` does the rest. Null means an unknown
// identifier, which `open` takes as nothing to do.
QWidget* SceneWindows::makeWindow(const QString& sceneIdentifier) {
    if (sceneIdentifier == AppWindow(AppWindow::snippets).sceneIdentifier())
        return makeSnippetsWindow();
    if (sceneIdentifier == AppWindow(AppWindow::preferences).sceneIdentifier()) {
        auto* root = new OneWindowView(
            {m_models.settings, m_models.snippets.store(), m_models.preferences, m_models.updater,
             m_models.requests, m_models.hotKeys, m_registry, m_models.snippets.alertPresenter(),
             // The Snippets window's undo manager counts only while that window exists.
             [&snippets = m_models.snippets, &windows = m_registry]() -> UndoManager* {
                 return windows.window(AppWindow::snippets) ? &snippets.undoManager() : nullptr;
             },
             m_models.makeStatistics, m_models.makeHelp, &m_models.announcer});
        SettingsOpener* opener = makeOpener(root);
        auto* window = new SceneWindow(
            root, [opener, &preferences = m_models.preferences, &front = m_front](QWidget* shown) {
                preferences.syncMenuIcon();
                opener->appear();
                front.frontIfPending(shown, AppWindow::preferences);
            });
        // Undo in this menu bar acts on the settings view's own manager, not on that of the
        // snippets.
        window->layout()->setMenuBar(
            new WindowMenuBar(m_models.shellCommands(), &root->undoManager(), window));
        window->setWindowTitle(QStringLiteral("Keyquill"));
        window->setObjectName(AppWindow(AppWindow::preferences).sceneIdentifier());
        window->resize(settingsDefaultSize);
        return window;
    }
    if (sceneIdentifier == AppWindow(AppWindow::whatsNew).sceneIdentifier()) {
        auto* notes = new ReleaseNotesView(ReleaseNotes::load(QStringLiteral(":/ReleaseNotes.md")),
                                           appShortVersion(), m_registry);
        auto* window = new SceneWindow(
            notes, [&front = m_front](QWidget* shown) { front.frontIfPending(shown, AppWindow::whatsNew); });
        window->setWindowTitle(QStringLiteral("What's New"));
        window->setObjectName(sceneIdentifier);
        // Tall enough to show every note without scrolling, as far as the screen allows.
        QSize size(
            whatsNewDefaultSize.width(),
            std::max(whatsNewDefaultSize.height(), notes->heightShowingAll(whatsNewDefaultSize.width())));
        // Without a screen the size simply stays uncapped.
        if (const QScreen* screen = window->screen())
            size = size.boundedTo(screen->availableGeometry().size());
        // The minimum comes last and so wins over the screen. Notes that need a height of 900 on a
        // screen with 1366 × 728 available give 540 × 728; notes that need 300 get the default 540
        // × 420.
        window->resize(size.expandedTo(window->minimumSizeHint()));
        return window;
    }
    // Like What's New, this window has no opener and no menu bar, so showing it leaves the
    // dispatcher's operations bound as they were.
    if (sceneIdentifier == AppWindow(AppWindow::welcome).sceneIdentifier()) {
        auto* root = new WelcomeView(m_models.welcome, m_models.snippets, m_models.preferences, m_registry);
        root->openSnippetsWindow = [this] { m_dispatcher.openRequested(AppWindow(AppWindow::snippets)); };
        auto* window = new SceneWindow(
            root, [&front = m_front](QWidget* shown) { front.frontIfPending(shown, AppWindow::welcome); });
        window->setWindowTitle(QStringLiteral("Welcome to Keyquill"));
        window->setObjectName(sceneIdentifier);
        window->resize(welcomeDefaultSize);
        return window;
    }
    return nullptr;
}
