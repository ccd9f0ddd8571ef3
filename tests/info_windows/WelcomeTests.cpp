#include "info_windows/WelcomeView.h"
#include "info_windows/WelcomeWindowModel.h"
#include "library/SnippetStore.h"
#include "preferences/PreferencesModel.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/TestSnippetsWindow.h"
#include "window_requests/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The model's platform operations on a manual scheduler: a repeating timer re-arms itself each tick.
class WelcomeModelTest : public testing::Test {
protected:
    WelcomeModelTest() {
        model.readPermission = [this] {
            ++permissionReads;
            return permission;
        };
        model.writeSeen = [this] { ++writes; };
        model.schedule = [this](double interval, std::function<void()> action) {
            ++timersStarted;
            pollInterval = interval;
            pollAction = std::move(action);
            armPoll();
            return std::function<void()>([this] {
                task.cancel();
                pollAction = nullptr;
            });
        };
    }

    // The repeating timer: each tick runs the action and schedules the next.
    void armPoll() {
        task = scheduler.after(pollInterval, [this] {
            pollAction();
            armPoll();
        });
    }

    ManualScheduler scheduler;
    ScheduledTask task;
    double pollInterval = 0;
    std::function<void()> pollAction;
    WelcomeWindowModel model;
    bool permission = false;
    int permissionReads = 0;
    int writes = 0;
    int timersStarted = 0;
};

TEST_F(WelcomeModelTest, StartingTwiceStartsOneTimerThatReadsEverySecond) {
    EXPECT_TRUE(model.completed());
    model.startPolling();
    model.startPolling();
    EXPECT_EQ(timersStarted, 1);
    EXPECT_TRUE(model.isPolling());
    EXPECT_FALSE(model.completed());
    EXPECT_EQ(permissionReads, 1);
    scheduler.advance(1.0);
    EXPECT_EQ(permissionReads, 2);
    scheduler.advance(3.0);
    EXPECT_EQ(permissionReads, 5);
}

TEST_F(WelcomeModelTest, ATickAnnouncesThePermissionOnlyWhenItChanges) {
    QSignalSpy changes(&model, &WelcomeWindowModel::permissionGrantedChanged);
    model.startPolling();
    scheduler.advance(2.0);
    EXPECT_EQ(changes.size(), 0);
    permission = true;
    scheduler.advance(1.0);
    EXPECT_TRUE(model.permissionGranted());
    EXPECT_EQ(changes.size(), 1);
    // The poll goes on after a grant, so a withdrawal is seen too.
    scheduler.advance(2.0);
    EXPECT_EQ(changes.size(), 1);
    permission = false;
    scheduler.advance(1.0);
    EXPECT_FALSE(model.permissionGranted());
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(WelcomeModelTest, CompleteWritesOncePerPendingPeriodAndStopsThePoll) {
    model.complete();
    EXPECT_EQ(writes, 0);
    model.startPolling();
    model.complete();
    model.complete();
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(model.isPolling());
    const int reads = permissionReads;
    scheduler.advance(5.0);
    EXPECT_EQ(permissionReads, reads);
    // Opened again later: pending again, completed again.
    model.startPolling();
    model.complete();
    EXPECT_EQ(writes, 2);
}

TEST_F(WelcomeModelTest, StoppingPausesWithoutCompleting) {
    model.startPolling();
    model.stopPolling();
    EXPECT_FALSE(model.isPolling());
    EXPECT_FALSE(model.completed());
    const int reads = permissionReads;
    scheduler.advance(3.0);
    EXPECT_EQ(permissionReads, reads);
    model.startPolling();
    EXPECT_EQ(timersStarted, 2);
}

TEST(WelcomeModelModesTest, SelfTestAndStatusGetInertOperations) {
    const auto selfTest = WelcomeWindowModel::makeLive(
        LaunchMode::fromArguments({QStringLiteral("keyquill"), QStringLiteral("--selftest")}));
    EXPECT_FALSE(selfTest->readSeen());
    EXPECT_FALSE(selfTest->readPermission());
    const auto status = WelcomeWindowModel::makeLive(
        LaunchMode::fromArguments({QStringLiteral("keyquill"), QStringLiteral("--status")}));
    EXPECT_TRUE(status->readSeen());
    EXPECT_FALSE(status->readPermission());
}

TEST(WelcomeTextsTest, TheTryItTextFollowsPermissionAndRestore) {
    const QString start = QStringLiteral("Click into any text field and press your shortcut. ");
    EXPECT_EQ(WelcomeView::tryItText(true, true),
              start + QStringLiteral("Your clipboard is put back afterwards."));
    EXPECT_EQ(WelcomeView::tryItText(true, false),
              start + QStringLiteral("The snippet stays on your clipboard afterwards."));
    for (bool restore : {true, false})
        EXPECT_EQ(WelcomeView::tryItText(false, restore),
                  start + QStringLiteral(
                              "Until you allow automatic pasting, Keyquill copies the snippet for you to "
                              "paste with Ctrl+V."));
}

class WelcomeViewTest : public WelcomeModelTest {
protected:
    QPushButton* button(const QString& title) {
        for (QPushButton* found : window.findChildren<QPushButton*>())
            if (found->text() == title)
                return found;
        return nullptr;
    }
    bool showsText(const QString& text) {
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->isVisibleTo(&window) && label->text() == text)
                return true;
        return false;
    }

    TestLibrary library;
    SnippetStore& store = *library.store;
    TestSnippetsWindow snippetsWindow{store, library.scheduler, library.board,
                                      library.pathOf(QStringLiteral("defaults.conf"))};
    SnippetsWindowModel& snippets = snippetsWindow.model;
    PreferencesModel preferences;
    WindowRegistry windows;
    QWidget window;
    WelcomeView* view = new WelcomeView(model, snippets, preferences, windows, &window);
};

TEST_F(WelcomeViewTest, GrantingThePermissionOffersCreateASnippetWhichAddsOneAndKeepsTheWelcomeOpen) {
    int opened = 0;
    view->openSnippetsWindow = [&opened] { ++opened; };
    window.show();
    EXPECT_TRUE(model.isPolling());
    EXPECT_TRUE(showsText(QStringLiteral("Waiting for permission…")));
    EXPECT_FALSE(button(QStringLiteral("Create a snippet"))->isVisibleTo(&window));
    view->createSnippet();
    EXPECT_TRUE(store.snippets().isEmpty());

    permission = true;
    scheduler.advance(1.0);
    EXPECT_TRUE(showsText(QStringLiteral("Permission on")));
    EXPECT_TRUE(showsText(WelcomeView::tryItText(true, true)));
    ASSERT_TRUE(button(QStringLiteral("Create a snippet"))->isVisibleTo(&window));
    button(QStringLiteral("Create a snippet"))->click();
    ASSERT_EQ(store.snippets().size(), 1);
    EXPECT_EQ(snippets.list().selectedID(), store.snippets().front().id);
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(model.completed());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WelcomeViewTest, ClosingCompletesUnlessQuittingAndHidingOnlyPauses) {
    window.show();
    window.hide();
    EXPECT_FALSE(model.isPolling());
    EXPECT_FALSE(model.completed());
    window.show();
    model.isTerminating = true;
    window.close();
    EXPECT_EQ(writes, 0);
    model.isTerminating = false;
    window.show();
    window.close();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(model.completed());
}

TEST_F(WelcomeViewTest, ContinueAndSkipCompleteAndClose) {
    for (const QString& title : {QStringLiteral("Continue"), QStringLiteral("Skip for now")}) {
        SCOPED_TRACE(title.toStdString());
        window.show();
        button(title)->click();
        EXPECT_TRUE(model.completed());
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(writes, 2);
}

} // namespace
