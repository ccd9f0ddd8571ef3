/*
 * Drives the paste service through real X11 clients and the live scheduler, so progress depends on
 * events arriving and not on a clock moved by hand. The test waits in turn for the clipboard to
 * change hands, for the target window to receive the text and for the service to finish. Each of
 * these waits goes through waitUntil, which keeps Qt's event loop running. The clipboard is read
 * back last, by a separate xclip process.
 */
#include "library/StatusCenter.h"
#include "paste/PasteService.h"
#include "platform/LiveScheduler.h"
#include "platform/ManualScheduler.h"
#include "platform/X11PastePoster.h"
#include "platform/X11Pasteboard.h"
#include "tests/library/QStringPrinting.h"
#include "tests/paste/PasteTargetWindow.h"
#include "tests/platform/XvfbServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Lets the event loop run until the condition holds or a generous deadline passes.
template <typename Condition> bool waitUntil(Condition condition) {
    const QDeadlineTimer deadline(20000);
    // The condition is tested before any waiting and again after each short wait. It may do work
    // of its own, as pastedText() does when it handles the X events received so far.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
    return true;
}

// A failure is recorded by the EXPECT lines and whatever was read is still returned.
// waitForFinished does not run this thread's event loop, so the clipboard's answer cannot depend
// on that loop.
QByteArray pasteWithXclip(const QByteArray& display) {
    QProcess process;
    process.start(QStringLiteral("xclip"),
                  {"-display", display, "-selection", "clipboard", "-t", "UTF8_STRING", "-o"});
    EXPECT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Keyquill pastes a snippet into another program's focused window on a private X server, typing the real
// keystroke, and then hands back the clipboard that xclip held before.
TEST(PasteEndToEnd, PastesIntoTheFocusedWindowAndPutsThePreviousClipboardBack) {
    XvfbServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11Pasteboard pasteboard(server.display());
    ASSERT_TRUE(pasteboard.isAvailable());
    X11PastePoster poster(server.display());

    // Taken before xclip starts, so its copy shows up as a different count.
    const qint64 before = pasteboard.changeCount();
    QProcess copier;
    copier.setStandardOutputFile(QProcess::nullDevice());
    copier.setStandardErrorFile(QProcess::nullDevice());
    // With -quiet xclip stays in the foreground, so this QProcess remains the clipboard's owner
    // and can be killed at the end.
    copier.start(QStringLiteral("xclip"), {"-display", server.display(), "-selection", "clipboard", "-quiet",
                                           "-t", "UTF8_STRING", "-i"});
    ASSERT_TRUE(copier.waitForStarted());
    copier.write("the previous clipboard");
    // xclip reads its input to the end before it takes the clipboard, so without this the wait
    // below would time out.
    copier.closeWriteChannel();
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() != before; }));

    PasteTargetWindow target(server.display());
    ASSERT_TRUE(target.isOpen());

    // Nothing advances this scheduler, so whatever the board schedules on it does not come due
    // during the test.
    ManualScheduler boardTime;
    StatusCenter board{[] { return true; }, boardTime};
    PasteService service(pasteboard, LiveScheduler::shared(), board);
    int beeps = 0;
    int notices = 0;
    service.canPostEvents = [] { return true; };
    service.poster = [&] { return poster.post(); };
    service.preferences = [] { return PreferenceValues(); };
    service.notifyCopyOnly = [&](const QString&) { ++notices; };
    service.notifyPasteFailure = [&](std::optional<PasteService::SnapshotFailure>) { ++notices; };
    service.beep = [&] { ++beeps; };
    service.sound = [] {};
    bool posted = false;
    service.paste(QStringLiteral("Grüße, snippet ✓"), [&] { posted = true; });

    ASSERT_TRUE(waitUntil([&] { return target.pastedText().has_value(); }));
    EXPECT_EQ(QString::fromUtf8(*target.pastedText()), QStringLiteral("Grüße, snippet ✓"));
    EXPECT_EQ(target.pasteKeystrokes(), 1);
    EXPECT_TRUE(posted);
    // The text arrives before the old clipboard is put back, so reading now could still give the
    // snippet.
    ASSERT_TRUE(waitUntil([&] { return !service.inFlight(); }));
    EXPECT_EQ(pasteWithXclip(server.display()), QByteArray("the previous clipboard"));
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(board.pasteError(), std::nullopt);

    copier.kill();
    copier.waitForFinished();
}

} // namespace
