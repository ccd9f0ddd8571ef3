/*
 * Checks how a posted window request ends in an open, fronted window. A test posts to the request
 * object, lets the scheduled work run with runDue, then looks the window up in the registry and
 * asks whether it was fronted. Showing an opener installs the dispatcher's operations; until that
 * has happened, just the Snippets window can come up, as a standalone one. The tests therefore
 * differ mainly in whether they show the menu-bar icon first. Two further tests cover the icon's
 * pixels and the settings window's undo menu.
 */
#include "app/SettingsOpener.h"
#include "controls/WindowMenuBar.h"
#include "platform/UndoManager.h"
#include "settings_window/OneWindowModel.h"
#include "settings_window/OneWindowView.h"
#include "settings_window/PreferencesButton.h"
#include "snippets_window/SettingsView.h"
#include "tests/app/WindowRoutingRig.h"
#include "window_requests/AppWindow.h"
#include "window_requests/SettingsFrontRequest.h"
#include "window_requests/WindowFront.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QStringList>

namespace {

class WindowRouterTest : public WindowRoutingRig {
protected:
    // Operations that only record which one ran.
    void installRecordingOperations() {
        // Returns a closure per name. It keeps the bare pointer, which is fine for the string
        // literals passed here but would dangle with a temporary string's data.
        const auto record = [this](const char* name) {
            return [this, name] { calls << QString::fromUtf8(name); };
        };
        dispatcher.openSnippets = record("snippets");
        dispatcher.openPreferences = record("preferences");
        dispatcher.openStatistics = record("statistics");
        dispatcher.openHelp = record("help");
        dispatcher.openAbout = record("about");
        dispatcher.openWhatsNew = record("whatsNew");
        dispatcher.openWelcome = record("welcome");
    }
    // What the menu-bar icon does when it is shown.
    void showMenuBarIcon() { scenes.makeOpener(&openerOwner)->appear(); }
    // A new Snippets window takes its default size where the screen has room for it, never less than its
    // minimum; its menu bar comes on top.
    static void expectSnippetsWindowDefaultSize(const QWidget& window) {
        const QWidget* root = window.findChild<SettingsView*>();
        ASSERT_NE(root, nullptr);
        // What the window has beyond its content is the menu bar, so the difference is zero in
        // width and the bar's height in height.
        const QSize menuBar = window.size() - root->size();
        const QSize room = window.screen()->availableGeometry().size() - menuBar;
        // The minimum is applied last and so wins over the screen. If the default were 1100x750,
        // the room 1024x700 and the minimum 1050x600, the content would be 1050x700.
        EXPECT_EQ(root->size(),
                  SettingsView::defaultFrame.boundedTo(room).expandedTo(SettingsView::minimumFrame));
    }

    QStringList calls;
};

TEST_F(WindowRouterTest, RoutesEachRequestOneTurnLater) {
    struct Case {
        const char* name;
        WindowRequests::Object object;
        const char* operation;
    };
    // A request carries a kind, a text or nothing. Of the texts tried, "preferences" is
    // recognised, while the text "help" falls back to the Snippets window although the kind help
    // has an operation of its own.
    const std::vector<Case> cases = {
        {"the kind preferences", AppWindow(AppWindow::preferences), "preferences"},
        {"the text preferences", QStringLiteral("preferences"), "preferences"},
        {"another text", QStringLiteral("help"), "snippets"},
        {"nothing", WindowRequests::Object(), "snippets"},
        {"snippets", AppWindow(AppWindow::snippets), "snippets"},
        {"help", AppWindow(AppWindow::help), "help"},
        {"statistics", AppWindow(AppWindow::statistics), "statistics"},
        {"about", AppWindow(AppWindow::about), "about"},
        {"welcome", AppWindow(AppWindow::welcome), "welcome"},
        {"whatsNew", AppWindow(AppWindow::whatsNew), "whatsNew"},
    };
    installRecordingOperations();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        calls.clear();
        requests.post(row.object);
        // Nothing may run inside post itself: the caller gets control back first, and the
        // operation follows when the due work runs.
        EXPECT_TRUE(calls.isEmpty());
        runDue();
        // Compares the whole list, so a request that ran its operation twice, or a second one as
        // well, fails too.
        EXPECT_EQ(calls, QStringList{QString::fromUtf8(row.operation)});
    }
}

TEST_F(WindowRouterTest, WithoutAnOpenerOnlyTheSnippetsWindowCanOpen) {
    // No opener has been shown yet, so the dispatcher has no operations for these kinds, and the
    // requests pass without a window.
    for (AppWindow::Kind kind : {AppWindow::preferences, AppWindow::help, AppWindow::statistics,
                                 AppWindow::about, AppWindow::welcome, AppWindow::whatsNew}) {
        requests.post(AppWindow(kind));
        runDue();
        EXPECT_EQ(windows.window(kind), nullptr) << AppWindow(kind).rawValue().toStdString();
    }
    requests.post(QStringLiteral("preferences"));
    runDue();
    EXPECT_EQ(windows.window(AppWindow::preferences), nullptr);
    EXPECT_EQ(dispatcher.recoveryWindow(), nullptr);

    // A request without an object means the Snippets window, which the dispatcher can make without
    // an opener. It is kept as the recovery window and registered like a normal one.
    requests.post();
    runDue();
    QWidget* standalone = dispatcher.recoveryWindow();
    ASSERT_NE(standalone, nullptr);
    EXPECT_EQ(windows.window(AppWindow::snippets), standalone);
    EXPECT_EQ(standalone->windowTitle(), QStringLiteral("Snippets"));
    EXPECT_EQ(standalone->objectName(), QStringLiteral("snippets"));
    expectSnippetsWindowDefaultSize(*standalone);
    EXPECT_TRUE(standalone->isVisible());
    // Centred, to the pixel that an odd height leaves.
    EXPECT_LE((standalone->geometry().center() - standalone->screen()->availableGeometry().center())
                  .manhattanLength(),
              1);
    EXPECT_GE(menuIconSyncs, 1);
    EXPECT_TRUE(takeFrontRequest());

    // Its own opener has installed the operations: the settings window now opens normally.
    requests.post(QStringLiteral("preferences"));
    runDue();
    // This local hides the rig's settings model of the same name, which is why the model is
    // reached through this-> below.
    QWidget* settings = windows.window(AppWindow::preferences);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("Keyquill"));
    EXPECT_EQ(settings->objectName(), QStringLiteral("preferences"));
    EXPECT_EQ(settings->size(), QSize(1000, 700));
    EXPECT_EQ(this->settings.selectedPane(), SettingsPane::general);
}

TEST_F(WindowRouterTest, TheStandaloneWindowComesBackInsteadOfASecondOne) {
    requests.post();
    runDue();
    // A QPointer turns null when its widget is deleted, so the checks below can tell a window that
    // was closed and hidden from one that was freed.
    QPointer<QWidget> standalone = dispatcher.recoveryWindow();
    ASSERT_TRUE(standalone);
    standalone->close();
    runDue();
    ASSERT_TRUE(standalone);
    EXPECT_FALSE(standalone->isVisible());

    // The operations are installed by now, yet the scene is not used for the Snippets window.
    ASSERT_TRUE(dispatcher.openSnippets);
    requests.post();
    runDue();
    // The same window returns although the scene's operation is now available; using the scene
    // would leave two Snippets windows, one of them hidden.
    EXPECT_EQ(dispatcher.recoveryWindow(), standalone.data());
    EXPECT_TRUE(standalone->isVisible());
    EXPECT_EQ(scenes.window(QStringLiteral("snippets")), nullptr);
    int snippetsWindows = 0;
    // Counts the application's top-level widgets, hidden ones included, and so finds a second
    // window even if neither the registry nor the scenes know of it.
    for (const QWidget* window : QApplication::topLevelWidgets())
        snippetsWindows += window->objectName() == QStringLiteral("snippets") ? 1 : 0;
    EXPECT_EQ(snippetsWindows, 1);
}

TEST_F(WindowRouterTest, EachKindOpensFrontsAndFreesItsSceneWindow) {
    struct Case {
        AppWindow::Kind kind;
        const char* title;
        const char* identifier;
        QSize size;
        SettingsPane::Kind pane;
    };
    // Preferences, help, statistics and about share one window and differ in the pane they choose.
    // For the other kinds the pane stays at updates, the value set before each request. The empty
    // size of the Snippets row is not read, since a helper works out that size.
    const std::vector<Case> cases = {
        {AppWindow::snippets, "Snippets", "snippets", {}, SettingsPane::updates},
        {AppWindow::preferences, "Keyquill", "preferences", {1000, 700}, SettingsPane::general},
        {AppWindow::help, "Keyquill", "preferences", {1000, 700}, SettingsPane::help},
        {AppWindow::statistics, "Keyquill", "preferences", {1000, 700}, SettingsPane::statistics},
        {AppWindow::about, "Keyquill", "preferences", {1000, 700}, SettingsPane::about},
        {AppWindow::whatsNew, "What's New", "whatsNew", {540, 420}, SettingsPane::updates},
        {AppWindow::welcome, "Welcome to Keyquill", "welcome", {500, 652}, SettingsPane::updates},
    };
    showMenuBarIcon();
    for (const Case& row : cases) {
        const AppWindow kind(row.kind);
        SCOPED_TRACE(kind.rawValue().toStdString());
        // A pane no request chooses, so a kind that leaves the pane alone shows.
        settings.setSelectedPane(SettingsPane::updates);
        activations = 0;
        requests.post(kind);
        runDue();
        // Looked up by kind: help, for example, yields the settings window, whose object name is
        // "preferences".
        QPointer<QWidget> window = windows.window(kind);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(row.title));
        EXPECT_EQ(window->objectName(), QString::fromUtf8(row.identifier));
        // The Welcome window is as tall as its content needs, What's New at least its default height and
        // tall enough for every note; the Snippets window's menu bar comes on top of its content's size.
        if (row.kind == AppWindow::welcome) {
            EXPECT_EQ(window->width(), row.size.width());
        } else if (row.kind == AppWindow::whatsNew) {
            EXPECT_EQ(window->width(), row.size.width());
            EXPECT_GE(window->height(), row.size.height());
        } else if (row.kind == AppWindow::snippets) {
            expectSnippetsWindowDefaultSize(*window);
        } else {
            EXPECT_EQ(window->size(), row.size);
        }
        EXPECT_EQ(settings.selectedPane(), row.pane);
        EXPECT_TRUE(takeFrontRequest());
        EXPECT_GE(activations, 1);

        window->showMinimized();
        ASSERT_TRUE(window->isMinimized());
        // A second request for a minimised window must restore that same window and front it
        // again, not build another.
        requests.post(kind);
        runDue();
        EXPECT_EQ(windows.window(kind), window.data());
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(takeFrontRequest());

        window->close();
        // Closing does not free the window at once; the deletion happens with the due work. The
        // next row relies on it, because the settings kinds would otherwise find the previous
        // row's window still open.
        runDue();
        EXPECT_FALSE(window);
        EXPECT_EQ(windows.window(kind), nullptr);
    }
    // Opening the welcome made it pending and polling; closing its window completed it.
    EXPECT_TRUE(welcome.completed());
    EXPECT_FALSE(welcome.isPolling());
}

TEST_F(WindowRouterTest, HelpSwitchesAnOpenSettingsWindowAndFrontsIt) {
    showMenuBarIcon();
    requests.post(QStringLiteral("preferences"));
    runDue();
    QWidget* settings = windows.window(AppWindow::preferences);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(takeFrontRequest());
    // Fronting the window used up the token, so a later reappearance of the window is not fronted
    // on the strength of this request.
    EXPECT_FALSE(front.settingsRequest().token().has_value());

    requests.post(AppWindow(AppWindow::help));
    runDue();
    // The same pointer as before: the request changes the pane of the open window. The token is
    // gone again afterwards, although no new window was shown.
    EXPECT_EQ(windows.window(AppWindow::preferences), settings);
    EXPECT_EQ(this->settings.selectedPane(), SettingsPane::help);
    EXPECT_TRUE(takeFrontRequest());
    EXPECT_FALSE(front.settingsRequest().token().has_value());
}

TEST_F(WindowRouterTest, AnExistingSnippetsWindowIsFrontedWithoutTheScene) {
    showMenuBarIcon();
    requests.post();
    runDue();
    QWidget* snippets = windows.window(AppWindow::snippets);
    ASSERT_NE(snippets, nullptr);
    EXPECT_EQ(scenes.window(QStringLiteral("snippets")), snippets);
    // The result is dropped on purpose. The call clears the fronting of the first request, so that
    // the check at the end can be met by the second one alone.
    takeFrontRequest();

    calls.clear();
    // Replaces the installed operation with a recorder. An empty list after the next request shows
    // that the dispatcher fronted the registered window itself and did not ask the scene to open.
    dispatcher.openSnippets = [this] { calls << QStringLiteral("snippets"); };
    requests.post();
    runDue();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(takeFrontRequest());
    EXPECT_EQ(dispatcher.recoveryWindow(), nullptr);
}

TEST_F(WindowRouterTest, TheWelcomeIsOfferedOncePerLaunchWhileNotCompleted) {
    struct Case {
        const char* name;
        bool seen;
    };
    // The seen case comes first because it opens no window, so the first-run case starts with
    // nothing on screen.
    for (const Case& row : {Case{"later run", true}, Case{"first run", false}}) {
        SCOPED_TRACE(row.name);
        // Both rows use one model, so this flag is cleared to stand for a new launch. Left set
        // from the first row, it would keep the second from offering Welcome.
        welcome.checkedLaunch = false;
        // The value is copied into the function, which the model keeps after the loop variable is
        // gone.
        welcome.readSeen = [seen = row.seen] { return seen; };
        showMenuBarIcon();
        EXPECT_TRUE(welcome.checkedLaunch);
        // Welcome comes up on the next turn, after the opener's window.
        runDue();
        QPointer<QWidget> window = windows.window(AppWindow::welcome);
        EXPECT_EQ(window != nullptr, !row.seen);
        EXPECT_EQ(welcome.isPolling(), !row.seen);
        if (!window)
            continue;
        EXPECT_EQ(window->width(), 500);
        EXPECT_EQ(window->minimumWidth(), 500);
        EXPECT_EQ(window->maximumWidth(), 500);
        EXPECT_TRUE(takeFrontRequest());

        // The settings and Snippets windows carry openers too; they do not offer it again.
        window->close();
        runDue();
        // Both requests are posted before the work runs, so the two windows and their openers come
        // up together. Neither may bring Welcome back, although readSeen still answers false.
        requests.post(QStringLiteral("preferences"));
        requests.post();
        runDue();
        ASSERT_NE(windows.window(AppWindow::preferences), nullptr);
        ASSERT_NE(windows.window(AppWindow::snippets), nullptr);
        EXPECT_EQ(windows.window(AppWindow::welcome), nullptr);
    }
}

} // namespace

namespace {

// The mark is grey only, dark inside a light outline, so that it shows on light and dark panels.
TEST(MenuBarIcon, IsTheBundledMonochromeArtwork) {
    const QIcon icon = SettingsOpener::menuBarIcon();
    ASSERT_FALSE(icon.isNull());
    // Converted to plain ARGB because pixel values in a premultiplied format are scaled by alpha,
    // which would distort the colour tests on half-transparent edges.
    const QImage image = icon.pixmap(QSize(44, 44)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(44, 44));
    // Counts pixels that are not fully transparent and have a saturation above 40 on a scale to
    // 255. The margin lets nearly grey edge pixels pass.
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            coloured +=
                qAlpha(image.pixel(x, y)) > 0 && QColor::fromRgba(image.pixel(x, y)).hslSaturation() > 40;
    EXPECT_EQ(coloured, 0);
    // Drawn on each kind of panel, a good part of the mark stands out from it.
    for (const QColor panel :
         {QColor(Qt::white), QColor(0xf6, 0xf5, 0xf4), QColor(0x24, 0x24, 0x24), QColor(Qt::black)}) {
        SCOPED_TRACE(panel.name().toStdString());
        QImage onPanel(image.size(), QImage::Format_ARGB32);
        onPanel.fill(panel);
        // The painter is a temporary that ends with this statement, so drawing is finished before
        // the pixels are read. The icon is blended over the panel colour, as its transparent parts
        // require.
        QPainter(&onPanel).drawImage(0, 0, image);
        // Lightness runs from 0 to 255 and has to differ by more than 120. On white (255) a pixel
        // counts below 135, on the dark grey panel (36) above 156. More than 80 of the 1936 pixels
        // must count.
        int standingOut = 0;
        for (int y = 0; y < onPanel.height(); ++y)
            for (int x = 0; x < onPanel.width(); ++x)
                standingOut +=
                    std::abs(QColor::fromRgb(onPanel.pixel(x, y)).lightness() - panel.lightness()) > 120;
        EXPECT_GT(standingOut, 80);
    }
}

} // namespace

namespace {

TEST_F(WindowRouterTest, ThePreferencesButtonOpensTheSettingsWindowAtGeneralWithItsMenuBar) {
    showMenuBarIcon();
    // Starts from another pane, so that ending at general can be put down to the button's request
    // and not to an earlier state.
    settings.setSelectedPane(SettingsPane::statistics);
    PreferencesButton button(requests);
    button.click();
    runDue();
    QWidget* window = windows.window(AppWindow::preferences);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(settings.selectedPane(), SettingsPane::general);

    auto* root = window->findChild<OneWindowView*>();
    auto* menuBar = window->findChild<WindowMenuBar*>();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(menuBar, nullptr);
    // The undo item follows the window's own undo manager: disabled while that is empty, enabled
    // as soon as a step is registered, with no turn of the event loop in between.
    EXPECT_FALSE(menuBar->undoAction()->isEnabled());
    // The step does nothing when undone; its being registered is enough. The name set next has to
    // appear in the menu item's text.
    root->undoManager().registerUndo(root, [] {});
    root->undoManager().setActionName(QStringLiteral("Clear History"));
    EXPECT_TRUE(menuBar->undoAction()->isEnabled());
    EXPECT_EQ(menuBar->undoAction()->text(), WindowMenuBar::undoTitle(QStringLiteral("Clear History")));
}

} // namespace
