#include "app/DockPresence.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/app/WindowRoutingRig.h"
#include "window_requests/AppWindow.h"

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QEvent>
#include <memory>

namespace {

using Policy = DockPresence::ActivationPolicy;

class DockPresenceTest : public WindowRoutingRig {
protected:
    DockPresenceTest() {
        presence.setPolicy = [this](Policy policy) { applied.append(policy); };
        presence.isHidden = [this] { return hidden; };
        presence.start();
        scenes.makeOpener(&openerOwner)->appear();
    }

    DockPresence presence{clock};
    QList<Policy> applied;
    bool hidden = false;
};

TEST_F(DockPresenceTest, TheSettingsWindowBringsTheIconAndTakesItAway) {
    requests.post(QStringLiteral("preferences"));
    runDue();
    QWidget* settings = AppWindow(AppWindow::preferences).window();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(presence.policy(), Policy::regular);
    EXPECT_EQ(applied, QList<Policy>{Policy::regular});

    settings->close();
    runDue();
    EXPECT_EQ(presence.policy(), Policy::accessory);
    EXPECT_EQ(applied, (QList<Policy>{Policy::regular, Policy::accessory}));
}

TEST_F(DockPresenceTest, AMinimisedWindowKeepsTheIcon) {
    requests.post();
    runDue();
    QWidget* snippets = SnippetsWindowModel::window();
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
    hidden = true;
    requests.post(QStringLiteral("preferences"));
    runDue();
    ASSERT_NE(AppWindow(AppWindow::preferences).window(), nullptr);
    EXPECT_TRUE(applied.isEmpty());

    presence.update(true);
    EXPECT_EQ(applied, QList<Policy>{Policy::regular});

    AppWindow(AppWindow::preferences).window()->close();
    runDue();
    EXPECT_EQ(presence.policy(), Policy::regular);
    // Coming back from hiding makes the application active, which brings the next update.
    hidden = false;
    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &active);
    runDue();
    EXPECT_EQ(presence.policy(), Policy::accessory);
}

TEST_F(DockPresenceTest, KeyChangesBetweenOpenWindowsApplyNothingMore) {
    requests.post(QStringLiteral("preferences"));
    requests.post(AppWindow(AppWindow::whatsNew));
    runDue();
    QWidget* settings = AppWindow(AppWindow::preferences).window();
    QWidget* whatsNew = AppWindow(AppWindow::whatsNew).window();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(whatsNew, nullptr);
    for (int round = 0; round < 3; ++round) {
        settings->activateWindow();
        runDue();
        whatsNew->activateWindow();
        runDue();
    }
    EXPECT_EQ(applied, QList<Policy>{Policy::regular});
}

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
    AppWindow(AppWindow::welcome).setWindow(welcome.get());
    AppWindow(AppWindow::preferences).setWindow(settings.get());

    const QList<QWidget*> all = {picker.get(),   welcome.get(),  snippets.get(), stranger.get(),
                                 settings.get(), whatsNew.get(), welcome.get()};
    EXPECT_EQ(DockPresence::trackedWindows(all),
              (QList<QWidget*>{welcome.get(), snippets.get(), settings.get()}));
    EXPECT_EQ(DockPresence::knownWindows(), (QList<QWidget*>{settings.get(), welcome.get()}));

    AppWindow(AppWindow::whatsNew).setWindow(whatsNew.get());
    EXPECT_TRUE(DockPresence::trackedWindows(all).contains(whatsNew.get()));
    AppWindow(AppWindow::whatsNew).setWindow(nullptr);
    AppWindow(AppWindow::welcome).setWindow(nullptr);
    AppWindow(AppWindow::preferences).setWindow(nullptr);
}

} // namespace
