/*
 * Tests the welcome window in two layers: the model alone, then the view inside a top-level
 * widget. Starting the poll turns a completed model into a pending one and reads the permission;
 * completing writes and ends that period, while stopping only pauses it. The view tests inherit
 * the model fixture, so the effects of showing, hiding, closing and clicking are checked through
 * the same read and write counters. Two tests without a fixture cover the launch modes and the
 * wording of the paste hint.
 */
#include "info_windows/WelcomeView.h"
#include "info_windows/WelcomeWindowModel.h"
#include "library/SnippetStore.h"
#include "preferences/PreferencesModel.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/TestSnippetsWindow.h"
#include "window_requests/WindowRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The model's platform operations, counted; the manual scheduler shows that nothing is left to run later.
class WelcomeModelTest : public testing::Test {
protected:
    // Both lambdas capture the fixture, so a test changes the next answer just by assigning
    // permission, and the model sees it at its next read.
    WelcomeModelTest() {
        model.readPermission = [this] {
            ++permissionReads;
            return permission;
        };
        model.writeSeen = [this] { ++writes; };
    }

    ManualScheduler scheduler;
    WelcomeWindowModel model;
    bool permission = false;
    int permissionReads = 0;
    int writes = 0;
};

// A fresh model counts as completed until the first start makes it pending. The second start finds
// the poll already on and must not read again.
TEST_F(WelcomeModelTest, StartingTwiceReadsThePermissionOnce) {
    EXPECT_TRUE(model.completed());
    model.startPolling();
    model.startPolling();
    EXPECT_TRUE(model.isPolling());
    EXPECT_FALSE(model.completed());
    EXPECT_EQ(permissionReads, 1);
}

TEST_F(WelcomeModelTest, StartingAgainAnnouncesThePermissionOnlyWhenItChanges) {
    // The spy is attached before the first start, so the later count of 0 covers that first read
    // too: a false answer is not announced.
    QSignalSpy changes(&model, &WelcomeWindowModel::permissionGrantedChanged);
    // The stop is needed because a start during a running poll reads nothing.
    const auto startAgain = [this] {
        model.stopPolling();
        model.startPolling();
    };
    model.startPolling();
    startAgain();
    EXPECT_EQ(changes.size(), 0);
    permission = true;
    startAgain();
    EXPECT_TRUE(model.permissionGranted());
    EXPECT_EQ(changes.size(), 1);
    startAgain();
    EXPECT_EQ(changes.size(), 1);
    permission = false;
    startAgain();
    EXPECT_FALSE(model.permissionGranted());
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(WelcomeModelTest, CompleteWritesOncePerPendingPeriodAndStopsThePoll) {
    // Nothing is pending before the first start, so this call has nothing to write.
    model.complete();
    EXPECT_EQ(writes, 0);
    model.startPolling();
    model.complete();
    model.complete();
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(model.isPolling());
    // Taken after completion, so a read made later would show as a difference.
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
    // The pause kept the welcome pending, and resuming costs exactly one new read.
    model.startPolling();
    EXPECT_EQ(permissionReads, reads + 1);
}

// The callback passed in returns true, yet readPermission answers false in both modes. The modes
// differ in readSeen: false for the self-test, true for status.
TEST(WelcomeModelModesTest, SelfTestAndStatusGetInertOperations) {
    const auto selfTest = WelcomeWindowModel::makeLive(
        LaunchMode::fromArguments({QStringLiteral("keyquill"), QStringLiteral("--selftest")}),
        [] { return true; });
    EXPECT_FALSE(selfTest->readSeen());
    EXPECT_FALSE(selfTest->readPermission());
    const auto status = WelcomeWindowModel::makeLive(
        LaunchMode::fromArguments({QStringLiteral("keyquill"), QStringLiteral("--status")}),
        [] { return true; });
    EXPECT_TRUE(status->readSeen());
    EXPECT_FALSE(status->readPermission());
}

// The first argument is the permission, the second whether the clipboard is restored. Without the
// permission the second has no effect, which the loop checks with both values.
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

// Member order matters: each member uses ones declared above it, and destruction runs in reverse.
// The window goes first and, as the parent, deletes the view while the models it refers to still
// exist.
class WelcomeViewTest : public WelcomeModelTest {
protected:
    // Searches all descendants by exact title and also finds hidden buttons, so a test can ask
    // about one not yet offered. Gives null when no title matches.
    QPushButton* button(const QString& title) {
        for (QPushButton* found : window.findChildren<QPushButton*>())
            if (found->text() == title)
                return found;
        return nullptr;
    }
    // isVisibleTo ignores whether the window itself is on screen, but a label hidden inside it
    // does not count.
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
    // Called directly, past the hidden button, to show that the view itself adds nothing without
    // the permission.
    view->createSnippet();
    EXPECT_TRUE(store.snippets().isEmpty());

    // Shown again, the welcome reads the permission again.
    permission = true;
    window.hide();
    window.show();
    EXPECT_TRUE(showsText(QStringLiteral("Permission on")));
    // Default preferences lead to the text for a restored clipboard.
    EXPECT_TRUE(showsText(WelcomeView::tryItText(true, true)));
    ASSERT_TRUE(button(QStringLiteral("Create a snippet"))->isVisibleTo(&window));
    button(QStringLiteral("Create a snippet"))->click();
    ASSERT_EQ(store.snippets().size(), 1);
    EXPECT_EQ(snippets.list().selectedID(), store.snippets().front().id);
    EXPECT_EQ(opened, 1);
    // Creating a snippet is not a way of finishing: the welcome stays pending and open.
    EXPECT_FALSE(model.completed());
    EXPECT_TRUE(window.isVisible());
}

// The permission cannot change while the display lives: an open welcome never wakes up to read it again.
TEST_F(WelcomeViewTest, TheOpenWindowReadsThePermissionOnceAndSchedulesNoCheck) {
    window.show();
    QEvent activated(QEvent::WindowActivate);
    // sendEvent delivers at once, so a read caused by activation would already be in the count
    // below.
    QApplication::sendEvent(&window, &activated);
    EXPECT_EQ(permissionReads, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(60.0);
    EXPECT_EQ(permissionReads, 1);
}

TEST_F(WelcomeViewTest, ClosingCompletesUnlessQuittingAndHidingOnlyPauses) {
    window.show();
    window.hide();
    EXPECT_FALSE(model.isPolling());
    EXPECT_FALSE(model.completed());
    window.show();
    // While quitting, a close must not count as the user finishing the welcome, so no write
    // follows.
    model.isTerminating = true;
    window.close();
    EXPECT_EQ(writes, 0);
    model.isTerminating = false;
    // Showing starts the poll again, so there is a pending period for this close to complete.
    window.show();
    window.close();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(model.completed());
}

TEST_F(WelcomeViewTest, ContinueAndSkipCompleteAndClose) {
    // Each pass shows the window again and so opens a new pending period, which is why two buttons
    // give two writes.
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
