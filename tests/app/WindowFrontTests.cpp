#include "app/SettingsOpener.h"
#include "tests/app/WindowRoutingRig.h"
#include "window_requests/AppWindow.h"
#include "window_requests/SettingsFrontRequest.h"
#include "window_requests/WindowFront.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <memory>

namespace {

// A window whose close guard keeps it open, as the Snippets window does while the user decides.
class GuardedWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

class WindowFrontTest : public WindowRoutingRig {};

TEST_F(WindowFrontTest, RetriesReactivateOnlyWhileTheWindowIsNotKey) {
    struct Case {
        const char* name;
        bool keyAt100ms;
        bool keyAt350ms;
        int activations;
    };
    const std::vector<Case> cases = {
        {"stays in front", true, true, 1},
        {"another application takes the focus at once", false, false, 3},
        {"focus comes back before the last check", false, true, 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto window = std::make_unique<QWidget>();
        activations = 0;
        keyWindow = nullptr;
        front.bringToFront(window.get());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(front.closeObserver(), window.get());
        keyWindow = row.keyAt100ms ? window.get() : nullptr;
        // Losing the focus may also mean the window was minimised; the retry brings it back.
        if (!row.keyAt100ms)
            window->showMinimized();
        advance(0.1);
        EXPECT_FALSE(window->isMinimized());
        keyWindow = row.keyAt350ms ? window.get() : nullptr;
        advance(0.3);
        EXPECT_EQ(activations, row.activations);
        EXPECT_FALSE(front.request().has_value());
        EXPECT_EQ(front.closeObserver(), nullptr);

        // The request is over: where the user puts the window now is left alone.
        keyWindow = nullptr;
        window->showMinimized();
        advance(5);
        EXPECT_EQ(activations, row.activations);
        EXPECT_TRUE(window->isMinimized());
    }
}

TEST_F(WindowFrontTest, AWindowClosedDuringTheRequestStaysClosed) {
    QWidget window;
    front.bringToFront(&window);
    advance(0.05);
    window.close();
    EXPECT_FALSE(front.request().has_value());
    EXPECT_EQ(front.closeObserver(), nullptr);
    advance(1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(activations, 1);
}

TEST_F(WindowFrontTest, ARefusedCloseKeepsTheRequestGoing) {
    GuardedWindow window;
    front.bringToFront(&window);
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(front.request().has_value());
    advance(0.1);
    EXPECT_EQ(activations, 2);
}

TEST_F(WindowFrontTest, ANewerRequestVoidsTheRetriesOfTheFirst) {
    QWidget first;
    QWidget second;
    front.bringToFront(&first);
    advance(0.05);
    front.bringToFront(&second);
    first.showMinimized();
    advance(1);
    EXPECT_TRUE(first.isMinimized());
    EXPECT_FALSE(second.isMinimized());
    // One activation for each request and two retries of the second: nobody became key.
    EXPECT_EQ(activations, 4);
}

TEST_F(WindowFrontTest, AFreedWindowEndsTheRequest) {
    auto window = std::make_unique<QWidget>();
    front.bringToFront(window.get());
    window.reset();
    advance(0.1);
    EXPECT_FALSE(front.request().has_value());
    EXPECT_EQ(activations, 1);
}

class FrontRequestTest : public WindowRoutingRig {
protected:
    // The scenes come up `delay` seconds after they are opened, as a framework may create them.
    void installLateOpener(double delay) {
        auto* opener = new SettingsOpener(
            [this, delay](const QString& scene) {
                clock.after(delay, [this, scene] { scenes.open(scene); });
            },
            dispatcher, welcome, settings, front, windows, &openerOwner);
        opener->appear();
    }
};

TEST_F(FrontRequestTest, TheSettingsWindowIsFrontedOnlyWithinThreeSecondsAndOnlyOnce) {
    struct Case {
        const char* name;
        double delay;
        bool fronted;
    };
    for (const Case& row : {Case{"shown after 2 s", 2.0, true}, Case{"shown after 4 s", 4.0, false}}) {
        SCOPED_TRACE(row.name);
        if (QWidget* existing = windows.window(AppWindow::preferences))
            existing->close();
        runDue();
        installLateOpener(row.delay);
        requests.post(QStringLiteral("preferences"));
        runDue();
        EXPECT_TRUE(front.settingsRequest().token().has_value());
        activations = 0;
        advance(row.delay);
        QWidget* settings = windows.window(AppWindow::preferences);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(takeFrontRequest(), row.fronted);
        EXPECT_EQ(activations, row.fronted ? 1 : 0);
        EXPECT_FALSE(front.settingsRequest().token().has_value());

        // Coming up again within the same three seconds: the token is gone.
        settings->hide();
        settings->show();
        EXPECT_FALSE(takeFrontRequest());
    }
}

TEST_F(FrontRequestTest, AnExpiryLeavesANewerSettingsRequestAlone) {
    front.settingsRequest().request();
    advance(1);
    front.settingsRequest().request();
    const QUuid second = front.settingsRequest().token()->id;
    advance(2);
    ASSERT_TRUE(front.settingsRequest().token().has_value());
    EXPECT_EQ(front.settingsRequest().token()->id, second);
    advance(1);
    EXPECT_FALSE(front.settingsRequest().token().has_value());
}

TEST_F(FrontRequestTest, DeadlinesCompareStrictly) {
    struct Case {
        const char* name;
        AppWindow::Kind kind;
        double elapsed;
        bool fronted;
    };
    const std::vector<Case> cases = {
        {"settings just before", AppWindow::preferences, 2.999, true},
        {"settings at the deadline", AppWindow::about, 3.0, false},
        {"snippets just before", AppWindow::snippets, 2.999, true},
        {"snippets at the deadline", AppWindow::snippets, 3.0, false},
        {"whatsNew at the deadline", AppWindow::whatsNew, 3.0, false},
    };
    double uptime = 500;
    front.uptime = [&uptime] { return uptime; };
    QWidget window;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        uptime = 500;
        front.open(row.kind, [] {});
        uptime += row.elapsed;
        front.frontIfPending(&window, row.kind);
        EXPECT_EQ(takeFrontRequest(), row.fronted);
    }
}

// Without a tray the Snippets window comes up a moment into a first launch and offers Welcome as it shows:
// Welcome keeps the keyboard, so the Snippets window asks for it neither then nor on a retry.
TEST_F(FrontRequestTest, TheWelcomeAFirstLaunchOffersKeepsTheKeyboardFromTheSnippetsWindowThatOffersIt) {
    welcome.readSeen = [] { return false; };
    requests.post();
    runDue();
    QWidget* snippets = windows.window(AppWindow::snippets);
    QWidget* welcomeWindow = windows.window(AppWindow::welcome);
    ASSERT_NE(snippets, nullptr);
    ASSERT_NE(welcomeWindow, nullptr);
    EXPECT_TRUE(snippets->isVisible());
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), welcomeWindow);
    EXPECT_EQ(front.closeObserver(), welcomeWindow);

    advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), welcomeWindow);
}

TEST_F(FrontRequestTest, TheSnippetsDeadlineIsNeverConsumed) {
    installLateOpener(0.5);
    requests.post();
    runDue();
    advance(0.5);
    QPointer<QWidget> first = windows.window(AppWindow::snippets);
    ASSERT_TRUE(first);
    EXPECT_TRUE(takeFrontRequest());

    // The window closes and its scene comes up again 1 s later: fronted again.
    first->close();
    advance(1);
    EXPECT_FALSE(first);
    scenes.open(QStringLiteral("snippets"));
    ASSERT_NE(windows.window(AppWindow::snippets), nullptr);
    EXPECT_TRUE(takeFrontRequest());

    // Long after the request, a reappearing window is left where it is.
    windows.window(AppWindow::snippets)->close();
    advance(2);
    scenes.open(QStringLiteral("snippets"));
    ASSERT_NE(windows.window(AppWindow::snippets), nullptr);
    EXPECT_FALSE(takeFrontRequest());
    EXPECT_TRUE(front.frontDeadlines().count(AppWindow::snippets));
}

} // namespace
