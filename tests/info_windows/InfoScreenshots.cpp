/*
 * Builds the information windows from fixed content and saves a PNG of each in every theme of the
 * run. A test fills the inherited TestLibrary, creates the models its view reads and hands a new
 * view to shoot(), which puts it in a window of its own, waits for it to appear and grabs it. The
 * view is destroyed when shoot() returns, so each picture needs a fresh one, while the models live
 * on in the test. The checks cover showing and saving only, not how a picture looks.
 */
#include "hotkeys/HotKeyManager.h"
#include "info_windows/HelpView.h"
#include "info_windows/HelpWindowModel.h"
#include "info_windows/ReleaseNotes.h"
#include "info_windows/ReleaseNotesView.h"
#include "info_windows/StatisticsView.h"
#include "info_windows/WelcomeView.h"
#include "info_windows/WelcomeWindowModel.h"
#include "library/SnippetStore.h"
#include "library/UsageStore.h"
#include "platform/ui/ApplicationIcon.h"
#include "preferences/PreferencesModel.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/ScreenshotThemes.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/TestSnippetsWindow.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

// Pictures of the information windows as people see them, on a private X server, for review. They are
// written to $KEYQUILL_SCREENSHOTS (the test's build folder by default), never committed.
namespace {
// Seconds in a day, the unit in which the scheduler's clock counts.
constexpr double day = 86400.0;

class InfoScreenshots : public testing::Test, protected TestLibrary {
protected:
    // The locale is fixed so that numbers and dates in the pictures don't depend on the machine
    // that takes them.
    InfoScreenshots() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setWindowIcon(ApplicationIcon::icon());
    }

    WindowRegistry windows;

    // Shows `content` in a window of `size`, waits until it is on screen and saves it as
    // info-<name>-<theme>.png in every look of the run.
    void shoot(QWidget* content, const QSize& size, const QString& name) {
        // The window lives on the stack, and adding the content to its layout makes the content
        // its child. It is therefore deleted on return, and a caller must not use its pointer
        // after this call.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        window.resize(size);
        window.show();
        // isVisible() is asked first because windowHandle() is null until the window has been
        // created natively. A failed wait ends only shoot(); the test that called it goes on to
        // its next picture.
        ASSERT_TRUE(
            waitUntil([&window] { return window.isVisible() && window.windowHandle()->isExposed(); }));
        const QString folder =
            qEnvironmentVariable("KEYQUILL_SCREENSHOTS", QStringLiteral(KEYQUILL_SHOTS_DIR));
        QDir().mkpath(folder);
        for (const ScreenshotTheme& theme : screenshotThemes()) {
            theme.apply();
            // Changes of palette and style reach the widgets as events, so these are handled
            // before the grab; otherwise a picture could still show the theme before it.
            QCoreApplication::processEvents();
            const QString path =
                folder + QStringLiteral("/info-") + name + u'-' + theme.name + QStringLiteral(".png");
            EXPECT_TRUE(window.grab().save(path));
        }
    }

    // Gives the library seven snippets with uneven use, one of them without a label and two
    // without pastes, and leaves behind the pastes of an eighth that is no longer in it.
    void fillLibrary() {
        const QList<std::pair<QString, int>> snippets = {{QStringLiteral("Email signature"), 48},
                                                         {QStringLiteral("Home address"), 21},
                                                         {QStringLiteral("Café order"), 9},
                                                         {QStringLiteral("Meeting link"), 9},
                                                         {QStringLiteral("Thanks for reaching out"), 3},
                                                         {QString(), 0},
                                                         {QStringLiteral("Bug report template"), 0}};
        QList<Snippet> library;
        int key = 0;
        for (const auto& [label, uses] : snippets) {
            Snippet snippet = Snippet::makeNew();
            snippet.label = label;
            // Only the first four snippets get a shortcut, with key codes 0 to 3, so the table
            // shows rows with and without one.
            if (key < 4) {
                snippet.keyCode = key;
                snippet.modifiers = Snippet::controlModifier | Snippet::optionModifier;
            }
            ++key;
            library.append(snippet);
        }
        Snippet gone = Snippet::makeNew();
        gone.label = QStringLiteral("Old greeting");
        store->setSnippets(library + QList<Snippet>{gone});
        // Both lists have the same order and length, so the index pairs each stored snippet with
        // its count of uses. Use number n lies n * 3 % 40 days back: 0, 3, 6 and so on to 39, then
        // 2, 5. As 3 and 40 share no factor, the first 40 of the 48 signature pastes fall on 40
        // different days, and the last eight repeat some of them.
        for (qsizetype i = 0; i < library.size(); ++i) {
            for (int use = 0; use < snippets[i].second; ++use)
                store->usage().recordUse(library[i].id, library[i].label,
                                         scheduler.now() - (use * 3 % 40) * day);
        }
        for (int use = 0; use < 6; ++use)
            store->usage().recordUse(gone.id, gone.label, scheduler.now() - 4 * day);
        // The old greeting is left out only now, after its six pastes were recorded, which makes
        // it a deleted snippet with a history.
        store->setSnippets(library);
    }
};

TEST_F(InfoScreenshots, HelpAtTroubleshooting) {
    Snippet snippet = Snippet::makeNew();
    snippet.keyCode = 1;
    snippet.modifiers = Snippet::controlModifier | Snippet::optionModifier;
    store->setSnippets({snippet});
    FakeHotKeyBackend backend;
    HotKeyManager hotKeys(backend, board, *store, [] { return std::optional<WindowShortcut>(); });
    hotKeys.registerSnippets(store->snippets());
    HelpWindowModel model;
    model.setSelectedTopic(HelpTopic::troubleshooting);
    PreferencesModel preferences;
    FakePasteboard pasteboard;
    WindowRequests requests;
    auto* help = new HelpView(
        {*store, board, model, preferences, hotKeys, pasteboard, scheduler, requests, [] { return true; }},
        {QStringLiteral("1.0.0"), QStringLiteral("1"), QStringLiteral("Debian GNU/Linux 12"), false,
         QStringLiteral("support@ostrevane.com")});
    shoot(help, QSize(760, 640), QStringLiteral("help-troubleshooting"));
    // The board now names the registered snippet and an unknown id as sharing a shortcut, which
    // gives the second picture its problem. The first view is already gone, so this can't alter
    // its picture.
    board.setDuplicateShortcutIDs({snippet.id, QUuid::createUuid()});
    model.setSelectedTopic(HelpTopic::troubleshooting);
    auto* problem = new HelpView(
        {*store, board, model, preferences, hotKeys, pasteboard, scheduler, requests, [] { return true; }},
        {QStringLiteral("1.0.0"), QStringLiteral("1"), QStringLiteral("Debian GNU/Linux 12"), false,
         QStringLiteral("support@ostrevane.com")});
    shoot(problem, QSize(760, 640), QStringLiteral("help-troubleshooting-problem"));
    model.setSelectedTopic(HelpTopic::gettingStarted);
    auto* start = new HelpView(
        {*store, board, model, preferences, hotKeys, pasteboard, scheduler, requests, [] { return true; }},
        {QStringLiteral("1.0.0"), QStringLiteral("1"), QStringLiteral("Debian GNU/Linux 12"), false,
         QStringLiteral("support@ostrevane.com")});
    shoot(start, QSize(760, 640), QStringLiteral("help-getting-started"));
}

TEST_F(InfoScreenshots, StatisticsWithDataAndEmpty) {
    fillLibrary();
    auto* statistics = new StatisticsView(*store, store->usage(), scheduler);
    // Without this the table would leave out the old greeting.
    statistics->setIncludeDeleted(true);
    shoot(statistics, QSize(820, 640), QStringLiteral("statistics"));
    // A second library with its own store and scheduler, as the fixture's one already holds data.
    TestLibrary empty;
    shoot(new StatisticsView(*empty.store, empty.store->usage(), empty.scheduler), QSize(820, 640),
          QStringLiteral("statistics-empty"));
}

TEST_F(InfoScreenshots, WhatsNew) {
    // As the window opens: tall enough for every note.
    auto* notes = new ReleaseNotesView(
        ReleaseNotes::load(QStringLiteral(KEYQUILL_SOURCE_DIR "/resources/ReleaseNotes.md")),
        QStringLiteral("1.0.0"), windows);
    // The height is measured for the same 540 pixels the window gets, since text wraps differently
    // at another width. Notes that need 300 pixels still get 420; notes that need 700 get 700.
    shoot(notes, QSize(540, std::max(420, notes->heightShowingAll(540))), QStringLiteral("whats-new"));
    shoot(new ReleaseNotesView(std::nullopt, QStringLiteral("1.0.0"), windows), QSize(540, 420),
          QStringLiteral("whats-new-fallback"));
}

TEST_F(InfoScreenshots, Welcome) {
    WelcomeWindowModel model;
    TestSnippetsWindow snippetsWindow(*store, scheduler, board, pathOf(QStringLiteral("defaults.conf")));
    SnippetsWindowModel& snippets = snippetsWindow.model;
    PreferencesModel preferences;
    auto* welcome = new WelcomeView(model, snippets, preferences, windows);
    shoot(welcome, QSize(500, 700), QStringLiteral("welcome"));
    WelcomeWindowModel granted;
    // Replaces the permission check, so this picture shows the granted state whatever the machine
    // would answer.
    granted.readPermission = [] { return true; };
    shoot(new WelcomeView(granted, snippets, preferences, windows), QSize(500, 700),
          QStringLiteral("welcome-granted"));
}

} // namespace
