/*
 * Runs the notifier against a fake notification server on a private D-Bus and checks the calls it
 * sends, its reaction to action and close signals, and its fallback when no notice can be shown.
 * Notifier and server sit on separate connections, so answers and signals arrive asynchronously.
 * Tests that need a server start it first, send through the counting helpers, and wait or settle
 * before they look at beeps, ids or opened help. The last test needs no bus and checks the URL
 * that the notifier opens.
 */
#include "library/StatusCenter.h"
#include "notifications/CopyOnlyNotifier.h"
#include "platform/desktop/NotificationImage.h"
#include "platform/ui/ApplicationIcon.h"
#include "tests/notifications/UrlRecorder.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Failure = PasteService::SnapshotFailure;

const QString copyOnlyBody =
    QStringLiteral("Press Ctrl+V to paste. Automatic pasting needs an X11 session with XTEST.");
const QString fallbackMessage = QStringLiteral("Copied to clipboard. Press Ctrl+V to paste.");
// Actions travel as a flat list of key and label pairs, so these two strings make one button. The
// key is what comes back when it is pressed.
const QStringList copyOnlyActions = {QStringLiteral("open-accessibility-settings"),
                                     QStringLiteral("Open Keyquill Help")};

// The hints name the installed desktop entry and carry the application icon as a picture, which an
// uninstalled Keyquill has no other way to show.
void expectIdentityHints(const QVariantMap& hints) {
    // A QVariantMap returns its keys sorted, so the order here is alphabetical. Comparing the
    // whole list also catches an extra hint.
    EXPECT_EQ(hints.keys(), (QStringList{QStringLiteral("desktop-entry"), QStringLiteral("image-data")}));
    EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")), QStringLiteral("app.keyquill.Keyquill"));
    // A structure inside a variant arrives still packed as a QDBusArgument. Its signature is read
    // before the extraction below moves through it.
    const QDBusArgument argument = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    EXPECT_EQ(argument.currentSignature(), QStringLiteral("(iiibiiay)"));
    NotificationImage image;
    argument >> image;
    // The pixmap's own pixel format can differ by platform, so it is converted to a fixed one
    // before the comparison.
    EXPECT_EQ(image.toImage(),
              ApplicationIcon::icon().pixmap(48).toImage().convertToFormat(QImage::Format_RGBA8888));
    // Two null images would compare equal, so this keeps a missing icon from passing.
    EXPECT_FALSE(image.toImage().isNull());
}

// The notifier on a bus of the test's own, counting its beeps and the times it opens Help.
class CopyOnlyNotifierTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        client = bus.connect(QStringLiteral("keyquill"));
        ASSERT_TRUE(client.isConnected());
        notifier = std::make_unique<CopyOnlyNotifier>(client, board, [this] { ++beeps; });
        // Replaces the real opener with a counter, so no test in this fixture opens a URL.
        notifier->openAccessibilityPane = [this] { ++helpOpened; };
    }

    void TearDown() override {
        // The notifier goes first, while the server and the bus are still there.
        notifier.reset();
        server.reset();
    }

    void startServer() {
        server = std::make_unique<FakeNotificationServer>(bus.connect(QStringLiteral("server")));
        ASSERT_TRUE(server->isRegistered());
    }

    void copyOnly() {
        // settle() compares this count with the calls the server received, so each notice has to
        // go through this helper or pasteFailure(). A notice sent while no server runs is counted
        // too, and settle() could then no longer match.
        ++m_sent;
        notifier->notifyCopyOnly(QStringLiteral("the snippet"));
    }

    void pasteFailure(std::optional<Failure> failure) {
        ++m_sent;
        notifier->notifyPasteFailure(failure);
    }

    // Returns once the notifier has handled everything the server sent so far: when every notice has
    // reached the server, the answer to one more, refused, comes after all of it, and its stand-in beep shows
    // that it was handled.
    void settle() {
        // Refusal may only be switched on once all earlier notices have arrived. One still on its
        // way would be refused as well, and its beep could be taken for the probe's.
        ASSERT_TRUE(waitUntil([&] { return server->calls().size() == m_sent; }));
        const int before = beeps;
        server->setRefusing(true);
        copyOnly();
        ASSERT_TRUE(waitUntil([&] { return beeps > before; }));
        server->setRefusing(false);
        // Removes the probe's traces: with no beep before, the count goes from 0 to 1 and back to
        // 0, and the fallback message is cleared. The probe stays in both the server's calls and
        // m_sent, so the two still agree.
        beeps = before;
        board.setCopyOnlyMessage(std::nullopt);
    }

    // Notifies, waits for the answer and returns the id the call asked to replace.
    uint notifyAndSettle(const std::function<void()>& notify) {
        // Earlier notices must be settled, or this index could point at one of them. With no calls
        // so far, the notice lands at 0 and the probe of settle() at 1, so the size is 2, above
        // index + 1.
        const size_t index = server->calls().size();
        notify();
        settle();
        EXPECT_GT(server->calls().size(), index + 1);
        return server->calls().at(index).replacesID;
    }

    // Members are destroyed in reverse order, so the notifier and server declared below go before
    // the connection, board and bus.
    PrivateBus bus;
    StatusCenter board{[] { return true; }};
    // An unconnected placeholder until SetUp() assigns the real connection.
    QDBusConnection client{QString()};
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<CopyOnlyNotifier> notifier;
    int beeps = 0;
    int helpOpened = 0;

private:
    size_t m_sent = 0;
};

TEST_F(CopyOnlyNotifierTest, PostsTheCopyOnlyNoticeWithItsAction) {
    startServer();
    copyOnly();
    ASSERT_TRUE(waitUntil([&] { return server->ids().size() == 1; }));
    // The reference is used up before settle(), which adds another call to the server's list.
    const FakeNotificationServer::Call& call = server->calls().at(0);
    EXPECT_EQ(call.applicationName, QStringLiteral("Keyquill"));
    EXPECT_EQ(call.replacesID, 0u);
    EXPECT_EQ(call.icon, QStringLiteral("app.keyquill.Keyquill"));
    EXPECT_EQ(call.summary, QStringLiteral("Copied to clipboard"));
    EXPECT_EQ(call.body, copyOnlyBody);
    EXPECT_EQ(call.actions, copyOnlyActions);
    expectIdentityHints(call.hints);
    // -1 leaves the display time to the server.
    EXPECT_EQ(call.timeout, -1);
    settle();
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(board.copyOnlyMessage(), std::nullopt);
}

TEST_F(CopyOnlyNotifierTest, PostsEachPasteFailureWithTheMessageOfThePipeline) {
    struct Case {
        // Empty stands for a paste that went through but whose clipboard could not be restored,
        // hence the different summary.
        std::optional<Failure> failure;
        QString summary;
        QString body;
    };
    const QString couldNotPaste = QStringLiteral("Couldn't paste");
    const std::vector<Case> cases = {
        {Failure::incomplete, couldNotPaste,
         QStringLiteral("Couldn't paste — your clipboard has data Keyquill can't safely save. Nothing was "
                        "pasted; your clipboard is unchanged.")},
        {Failure::tooLarge, couldNotPaste,
         QStringLiteral("Couldn't paste — your clipboard is too large to save. Nothing was pasted; your "
                        "clipboard is unchanged.")},
        {Failure::tooSlow, couldNotPaste,
         QStringLiteral("Couldn't paste — your clipboard took too long to read. Nothing was pasted; your "
                        "clipboard is unchanged.")},
        {Failure::changing, couldNotPaste,
         QStringLiteral("Couldn't paste — your clipboard kept changing. Nothing was pasted; try again.")},
        {std::nullopt, QStringLiteral("Clipboard not restored"),
         QStringLiteral(
             "Pasted, but couldn't restore your previous clipboard. Your snippet is still on it.")},
    };
    startServer();
    // Empty for the first case, which must therefore ask to replace 0, meaning a new notice.
    std::optional<uint> shown;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.body.toStdString());
        const size_t index = server->calls().size();
        const uint replaced = notifyAndSettle([&] { pasteFailure(test.failure); });
        const FakeNotificationServer::Call& call = server->calls().at(index);
        EXPECT_EQ(call.applicationName, QStringLiteral("Keyquill"));
        EXPECT_EQ(call.summary, test.summary);
        EXPECT_EQ(call.body, test.body);
        EXPECT_TRUE(call.actions.isEmpty());
        expectIdentityHints(call.hints);
        // Each replaces the one before, which is still shown.
        EXPECT_EQ(replaced, shown.value_or(0));
        shown = server->ids().front();
    }
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(helpOpened, 0);
}

TEST_F(CopyOnlyNotifierTest, ReplacesItsOwnKindOfNoticeOnlyWhileItIsShown) {
    startServer();
    const auto notice = [&] { copyOnly(); };
    const auto failure = [&] { pasteFailure(Failure::tooSlow); };
    EXPECT_EQ(notifyAndSettle(notice), 0u);
    const uint first = server->ids().back();
    // The copy-only notice is still shown, yet the failure asks to replace nothing: the two kinds
    // keep separate ids. The next copy-only notice still finds its own id, `first`, despite the
    // failure in between.
    EXPECT_EQ(notifyAndSettle(failure), 0u);
    EXPECT_EQ(notifyAndSettle(notice), first);
    server->close(first);
    // Waits until the close signal has been handled. Otherwise the next notice could still ask to
    // replace the closed one.
    settle();
    EXPECT_EQ(notifyAndSettle(notice), 0u);
    EXPECT_NE(server->ids().back(), first);
}

TEST_F(CopyOnlyNotifierTest, OpensHelpOnlyForTheActionOfItsOwnShownNotice) {
    startServer();
    copyOnly();
    pasteFailure(Failure::changing);
    settle();
    ASSERT_EQ(server->ids().size(), 2u);
    // From here on the name means the notice's id and hides the fixture's method, which settle()
    // still calls.
    const uint copyOnly = server->ids().at(0);
    const uint failure = server->ids().at(1);

    // Another program on the bus cannot speak for the notification server.
    QDBusConnection stranger = bus.connect(QStringLiteral("stranger"));
    // Path, interface, signal name, id and action key all match a genuine signal, so only the
    // sender tells them apart.
    QDBusMessage spoofed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                      QStringLiteral("org.freedesktop.Notifications"),
                                                      QStringLiteral("ActionInvoked"));
    spoofed << copyOnly << QStringLiteral("open-accessibility-settings");
    ASSERT_TRUE(stranger.send(spoofed));
    // A round trip through the bus daemon: the spoofed signal has been routed before it answers.
    stranger.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"));

    // Three signals that must be ignored, for the failure's id, another key and an unknown id,
    // come before the one that counts. With the spoofed one, five are sent and Help opens once.
    server->invokeAction(failure, QStringLiteral("open-accessibility-settings"));
    server->invokeAction(copyOnly, QStringLiteral("default"));
    server->invokeAction(copyOnly + 100, QStringLiteral("open-accessibility-settings"));
    server->invokeAction(copyOnly, QStringLiteral("open-accessibility-settings"));
    settle();
    EXPECT_EQ(helpOpened, 1);
    // A closed notice's id no longer counts, so the same action leaves the total at 1.
    server->close(copyOnly);
    server->invokeAction(copyOnly, QStringLiteral("open-accessibility-settings"));
    settle();
    EXPECT_EQ(helpOpened, 1);
}

TEST_F(CopyOnlyNotifierTest, FallsBackToABeepAndTheStatusLineWhenNoServerShowsTheNotice) {
    struct Case {
        const char* name;
        bool serverRuns;
    };
    // The order matters: the first pass needs a bus without a server, and the second starts one.
    for (const Case& test : {Case{"no notification server", false}, Case{"the server refuses", true}}) {
        SCOPED_TRACE(test.name);
        if (test.serverRuns) {
            startServer();
            server->setRefusing(true);
        }
        // Both passes share one fixture, so the first pass's beep and message are cleared.
        beeps = 0;
        board.setCopyOnlyMessage(std::nullopt);
        // A paste failure has no stand-in: the pipeline has already said and beeped.
        pasteFailure(Failure::incomplete);
        copyOnly();
        // Answers arrive in order, so the paste failure's has been handled once the copy-only one is.
        ASSERT_TRUE(waitUntil([&] { return beeps > 0; }));
        EXPECT_EQ(beeps, 1);
        EXPECT_EQ(board.copyOnlyMessage(), fallbackMessage);
        EXPECT_EQ(helpOpened, 0);
        if (test.serverRuns) {
            // Refused calls are recorded too, which shows that both notices reached the server.
            // settle() would not work here: m_sent is 4 after both passes, while this server saw
            // 2.
            EXPECT_EQ(server->calls().size(), 2u);
        }
    }
}

TEST(CopyOnlyNotifier, OpensHelpAtItsTroubleshootingTopicThroughTheURLHandler) {
    StatusCenter board{[] { return true; }};
    // Never connected: the opener needs no bus.
    CopyOnlyNotifier notifier(QDBusConnection(QStringLiteral("none")), board, [] {});
    UrlRecorder help;
    // Routes the scheme to the recorder's "open" slot, which is called directly, so the result can
    // be checked without waiting.
    QDesktopServices::setUrlHandler(QStringLiteral("keyquill-help"), &help, "open");
    notifier.openAccessibilityPane();
    // The registration is process-wide and `help` is local, so it is taken back before the test
    // ends.
    QDesktopServices::unsetUrlHandler(QStringLiteral("keyquill-help"));
    EXPECT_EQ(help.opened, QList<QUrl>({QUrl(QStringLiteral("keyquill-help:troubleshooting"))}));
}

} // namespace
