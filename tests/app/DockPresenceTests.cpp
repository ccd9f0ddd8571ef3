/*
 * Checks when DockPresence switches between the regular and accessory policies as windows open,
 * close, minimise or change activation. The fixture replaces the platform calls with callbacks:
 * one records each applied policy in order, the other reports a flag as the hidden state. Tests
 * post a window request or act on a window, call runDue() to let scheduled work happen, then
 * compare the policy and the record. The last test skips the fixture and checks directly which
 * widgets are tracked.
 */
#include "app/DockPresence.h"
#include "tests/app/WindowRoutingRig.h"
#include "tests/support/fakes/ManualScheduler.h"
#include "window_requests/AppWindow.h"

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QEvent>
#include <memory>

namespace {

using Policy = DockPresence::ActivationPolicy;

// The callbacks are set before start(), so whatever start() triggers is already recorded.
// Comparing the whole applied list also catches a policy applied twice.
class DockPresenceTest : public WindowRoutingRig {
protected:
    DockPresenceTest() {
        presence.setPolicy = [this](Policy policy) { applied.append(policy); };
        presence.isHidden = [this] { return hidden; };
        presence.start();
        scenes.makeOpener(&openerOwner)->appear();
    }

    DockPresence presence{clock, windows};
    QList<Policy> applied;
    bool hidden = false;
};

TEST_F(DockPresenceTest, TheSettingsWindowBringsTheIconAndTakesItAway) {
    requests.post(QStringLiteral("preferences"));
    runDue();
    QWidget* settings = windows.window(AppWindow::preferences);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(presence.policy(), Policy::regular);
    EXPECT_EQ(applied, QList<Policy>{Policy::regular});

    settings->close();
    runDue();
    EXPECT_EQ(presence.policy(), Policy::accessory);
    EXPECT_EQ(applied, (QList<Policy>{Policy::regular, Policy::accessory}));
}

// The final list holds just the opening and the closing, which shows that neither minimising nor
// restoring applied a policy.
TEST_F(DockPresenceTest, AMinimisedWindowKeepsTheIcon) {
    requests.post();
    runDue();
    QWidget* snippets = windows.window(AppWindow::snippets);
    ASSERT_NE(snippets, nullptr);
    snippets->showMinimized();
    runDue();
    EXPECT_EQ(presence.policy(), Policy::regular);
    snippets->showNormal();
    runDue();
    snippets->close();
    runDue();
    EXPECT_EQ(applied, (QList<Policy>{Policy::regular, Policy::accessory}));
}

// The empty list also shows that starting up applies nothing: accessory is the policy from the
// outset.
TEST_F(DockPresenceTest, WindowsThatAreNotTheProgramsOwnNeverCount) {
    QWidget panel;
    panel.setWindowFlag(Qt::Tool);
    panel.show();
    panel.activateWindow();
    runDue();
    EXPECT_EQ(presence.policy(), Policy::accessory);
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(DockPresenceTest, WhileHiddenOnlyAForcedUpdateApplies) {
    // The callback reads this flag at each call, so changing it takes effect at the next update.
    hidden = true;
    requests.post(QStringLiteral("preferences"));
    runDue();
    ASSERT_NE(windows.window(AppWindow::preferences), nullptr);
    EXPECT_TRUE(applied.isEmpty());

    // The window opened while hidden left no trace in the list; forcing the update applies the
    // policy it had called for.
    presence.update(true);
    EXPECT_EQ(applied, QList<Policy>{Policy::regular});

    windows.window(AppWindow::preferences)->close();
    runDue();
    EXPECT_EQ(presence.policy(), Policy::regular);
    // Coming back from hiding makes the application active, which brings the next update.
    hidden = false;
    // sendEvent delivers at once, so the event can live on the stack; the update it brings is
    // checked only after runDue().
    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &active);
    runDue();
    EXPECT_EQ(presence.policy(), Policy::accessory);
}

TEST_F(DockPresenceTest, KeyChangesBetweenOpenWindowsApplyNothingMore) {
    requests.post(QStringLiteral("preferences"));
    requests.post(AppWindow(AppWindow::whatsNew));
    runDue();
    QWidget* settings = windows.window(AppWindow::preferences);
    QWidget* whatsNew = windows.window(AppWindow::whatsNew);
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(whatsNew, nullptr);
    // Six activations follow the single switch to regular, and none of them may add an entry.
    for (int round = 0; round < 3; ++round) {
        settings->activateWindow();
        runDue();
        whatsNew->activateWindow();
        runDue();
    }
    EXPECT_EQ(applied, QList<Policy>{Policy::regular});
}

// A widget counts by an object name such as "snippets" or by being registered. The name alone is
// not enough for "whatsNew" or "quickPicker".
TEST(TrackedWindowsTest, IdentifiersAndKnownWindowsCountOnceInOrder) {
    auto named = [](const char* name) {
        auto window = std::make_unique<QWidget>();
        window->setObjectName(QString::fromUtf8(name));
        return window;
    };
    const auto snippets = named("snippets");
    const auto settings = named("preferences");
    const auto welcome = named("");
    const auto whatsNew = named("whatsNew");
    const auto picker = named("quickPicker");
    const auto stranger = named("");
    ManualScheduler scheduler;
    WindowRegistry windows;
    const DockPresence presence(scheduler, windows);
    windows.setWindow(AppWindow::welcome, welcome.get());
    windows.setWindow(AppWindow::preferences, settings.get());

    // Welcome is unnamed and counts through the registry, snippets through its name; picker,
    // stranger and the unregistered whatsNew drop out. Welcome's second entry adds nothing, and
    // the input order is kept.
    const QList<QWidget*> all = {picker.get(),   welcome.get(),  snippets.get(), stranger.get(),
                                 settings.get(), whatsNew.get(), welcome.get()};
    EXPECT_EQ(presence.trackedWindows(all), (QList<QWidget*>{welcome.get(), snippets.get(), settings.get()}));
    // Settings comes first although welcome was registered first, so the order is not that of
    // registration.
    EXPECT_EQ(presence.knownWindows(), (QList<QWidget*>{settings.get(), welcome.get()}));

    // Registering after construction is enough, so the registry has to be read at each call, not
    // copied.
    windows.setWindow(AppWindow::whatsNew, whatsNew.get());
    EXPECT_TRUE(presence.trackedWindows(all).contains(whatsNew.get()));
}

} // namespace
