/*
 * Pastes a snippet through the program's own services on private Xvfb servers and reads the
 * outcome as a separate client, through xclip or a second pasteboard. The parameterised test fills
 * the clipboard, pastes into a focused window and compares the clipboard after the restore with
 * what was read before it. The second test takes XTEST away and expects a copy and a desktop
 * notice; the third repeats a write straight after a foreign copy. Wherever another program copies
 * first, the change count is read before that copy and awaited after it, so the pasteboard under
 * test has seen the takeover before the test goes on.
 */
#include "app/AppServices.h"
#include "library/FileOperations.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "notifications/CopyOnlyNotifier.h"
#include "pasting/PasteService.h"
#include "platform/x11/X11PastePoster.h"
#include "platform/x11/X11Pasteboard.h"
#include "tests/app/ClipboardSourceClient.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/PasteTargetWindow.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakePasteEnvironment.h"
#include "tests/support/fakes/FakeWindowActivation.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Mixes UTF-8 characters of two, three and four bytes with a line break and a tab, so a detour
// through a narrower charset or a dropped control character changes the bytes and fails the
// comparison.
const QString snippet = QStringLiteral("Grüße — 日本語 ✓ 👋\n\tzweite Zeile");
// The waits on xclip end as soon as the process does what is awaited, so the long limit costs time
// only when something has failed.
constexpr int deadlineMilliseconds = 60000;

// One target of the clipboard as a separate client, xclip, reads it; nullopt when xclip could not.
std::optional<QByteArray> readWithXclip(const QByteArray& display, const QString& target) {
    QProcess process;
    process.start(QStringLiteral("xclip"),
                  {"-display", display, "-selection", "clipboard", "-t", target, "-o"});
    // waitForFinished also returns false when xclip could not be started, so a missing program, a
    // timeout, a crash and a non-zero exit all end in nullopt. Data that were read but are empty
    // stay distinct from that, as an empty array.
    if (!process.waitForFinished(deadlineMilliseconds) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The targets the clipboard's owner offers, as xclip lists them, without the ones that only describe the
// selection; nullopt when nobody owns the clipboard.
std::optional<QStringList> offeredTargets(const QByteArray& display) {
    const std::optional<QByteArray> listed = readWithXclip(display, QStringLiteral("TARGETS"));
    if (!listed)
        return std::nullopt;
    // These targets answer questions about the selection or act on it rather than carry content. A
    // request for DELETE, for one, asks the owner to delete the data, so reading it along with the
    // rest could change what is being compared.
    static const QStringList metaTargets = {QStringLiteral("TARGETS"), QStringLiteral("TIMESTAMP"),
                                            QStringLiteral("MULTIPLE"), QStringLiteral("SAVE_TARGETS"),
                                            QStringLiteral("DELETE")};
    QStringList targets;
    // xclip prints one target per line, and the final newline leaves an empty last piece that the
    // check below drops: "TARGETS\nUTF8_STRING\n" splits into three pieces and yields just
    // UTF8_STRING. The order is kept, because the comparisons depend on it.
    for (const QByteArray& line : listed->split('\n')) {
        const QString target = QString::fromUtf8(line.trimmed());
        if (!target.isEmpty() && !metaTargets.contains(target))
            targets.append(target);
    }
    return targets;
}

// Everything the clipboard offers, read target by target through xclip.
struct ClipboardContents {
    // Tells a clipboard without an owner from one whose owner offers no content; `entries` is
    // empty in both cases.
    bool owned = false;
    Pasteboard::Item entries;
};

// Runs xclip once for the list and once more per target, five times for four targets. The result
// is therefore no atomic snapshot, and the owner must not change while it is taken.
ClipboardContents readClipboard(const QByteArray& display) {
    const std::optional<QStringList> targets = offeredTargets(display);
    if (!targets)
        return {};
    ClipboardContents contents{true, {}};
    for (const QString& target : *targets) {
        // A target that is listed but unreadable fails the test without stopping it. It is still
        // added, with empty data, so that the list of types stays complete for the comparison.
        const std::optional<QByteArray> data = readWithXclip(display, target);
        EXPECT_TRUE(data.has_value()) << "xclip could not read " << target.toStdString();
        contents.entries.append({target, data.value_or(QByteArray())});
    }
    return contents;
}

// Large data are shown by size only.
std::string describe(const QByteArray& data) {
    // An array of 200 bytes is still printed in quotes; one of 201 becomes "201 bytes".
    if (data.size() > 200)
        return std::to_string(data.size()) + " bytes";
    return '"' + data.toStdString() + '"';
}

// Compares ownership, then the types in their order, then the bytes type by type. The checks are
// non-fatal, so one run shows each difference, and the trace names the type concerned.
void expectSameContents(const ClipboardContents& restored, const ClipboardContents& previous) {
    EXPECT_EQ(restored.owned, previous.owned);
    QStringList restoredTypes, previousTypes;
    for (const Pasteboard::Entry& entry : restored.entries)
        restoredTypes.append(entry.type);
    for (const Pasteboard::Entry& entry : previous.entries)
        previousTypes.append(entry.type);
    EXPECT_EQ(restoredTypes, previousTypes);
    for (const Pasteboard::Entry& entry : previous.entries) {
        SCOPED_TRACE(entry.type.toStdString());
        const auto found =
            std::find_if(restored.entries.begin(), restored.entries.end(),
                         [&](const Pasteboard::Entry& other) { return other.type == entry.type; });
        // The comparison of the two type lists has already reported a missing type, and there is
        // no entry to dereference.
        if (found == restored.entries.end())
            continue;
        // With EXPECT_EQ, GoogleTest would print both arrays in full, which for the images means
        // hundreds of kilobytes.
        EXPECT_TRUE(found->data == entry.data)
            << "restored " << describe(found->data) << ", previously " << describe(entry.data);
    }
}

QByteArray encodedImage(const char* format) {
    // Noise does not compress, so the PNG is larger than one chunk of a clipboard transfer.
    QImage image(320, 320, QImage::Format_RGB32);
    // The fixed seed gives the PNG and the BMP the same picture and makes runs repeatable. The
    // pixels hold 320 × 320 × 3 = 307,200 bytes of random colour, of which PNG can save next to
    // nothing.
    QRandomGenerator noise(7);
    // The OR sets the top byte of each pixel to 0xFF, as Format_RGB32 expects, and leaves the 24
    // colour bits random.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, noise.generate() | 0xFF000000u);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return encoded;
}

// xclip copies the data under one target and serves it until someone else takes the clipboard.
std::unique_ptr<QProcess> copyWithXclip(const QByteArray& display, const Pasteboard::Entry& entry) {
    auto copier = std::make_unique<QProcess>();
    copier->setStandardOutputFile(QProcess::nullDevice());
    copier->setStandardErrorFile(QProcess::nullDevice());
    // -quiet keeps xclip in the foreground. Otherwise it would fork into the background and the
    // process started here would end at once, leaving the real clipboard owner out of reach of
    // kill() and waitForFinished().
    copier->start(QStringLiteral("xclip"),
                  {"-display", display, "-selection", "clipboard", "-quiet", "-t", entry.type, "-i"});
    if (!copier->waitForStarted(deadlineMilliseconds))
        return nullptr;
    // write() only queues the bytes, and closeWriteChannel() ends the input once the queue has
    // drained; xclip needs that end of file to know the data are complete. On return xclip may not
    // own the clipboard yet, which is why callers wait for the change count.
    copier->write(entry.data);
    copier->closeWriteChannel();
    return copier;
}

// What another program left on the clipboard before the paste.
struct PreviousClipboard {
    // Shown in test output and also the source of the test's name, so two cases must differ in
    // their letters or digits.
    const char* name;
    // Selects how offer() makes the offer: `xclip` takes the first entry alone, `anotherClient`
    // takes all of them, and `nobody` leaves the clipboard without an owner.
    enum class OfferedBy { nobody, xclip, anotherClient } offeredBy;
    Pasteboard::Item entries;
};

// GoogleTest finds this by argument-dependent lookup. Without it, parameters would be printed as
// the raw bytes of the struct.
void PrintTo(const PreviousClipboard& previous, std::ostream* out) {
    *out << previous.name;
}

// Latin-1 has no ✓, so the STRING entry holds a shorter text in other bytes than the UTF-8
// entries, and a restore that served one text under all targets would be noticed. The "nothing"
// case expects a clipboard that is unowned again after the paste.
std::vector<PreviousClipboard> previousClipboards() {
    const QByteArray text = QStringLiteral("the previous clipboard: Ünïcødé ✓").toUtf8();
    const QByteArray png = encodedImage("PNG");
    return {
        {"text copied with xclip", PreviousClipboard::OfferedBy::xclip, {{Pasteboard::utf8StringType, text}}},
        {"text offered under several targets",
         PreviousClipboard::OfferedBy::anotherClient,
         {{Pasteboard::utf8StringType, text},
          {Pasteboard::plainTextType, text},
          {QStringLiteral("STRING"), QStringLiteral("the previous clipboard: Ünïcødé").toLatin1()},
          {QStringLiteral("text/html"), "<b>" + text + "</b>"}}},
        {"PNG copied with xclip", PreviousClipboard::OfferedBy::xclip, {{Pasteboard::pngType, png}}},
        {"PNG with a bitmap and a file link",
         PreviousClipboard::OfferedBy::anotherClient,
         {{Pasteboard::pngType, png},
          {Pasteboard::bmpType, encodedImage("BMP")},
          {QStringLiteral("text/uri-list"), "file:///home/alex/Pictures/noise.png\r\n"}}},
        {"nothing", PreviousClipboard::OfferedBy::nobody, {}},
    };
}

// A private X server with another program's window in focus, the clipboard of that display and the paste
// service as the composition root wires it, on the live scheduler; only the sounds, notices and usage records
// are counted instead.
class PasteEndToEndTest : public testing::TestWithParam<PreviousClipboard> {
protected:
    // The order matters: the services receive plain pointers to the pasteboard and the other
    // parts, so those exist first, and the fake environment is built on the paste service that the
    // services own. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        pasteboard = std::make_unique<X11Pasteboard>(server.display());
        ASSERT_TRUE(pasteboard->isAvailable());
        poster = std::make_unique<X11PastePoster>(server.display());
        target = std::make_unique<PasteTargetWindow>(server.display());
        ASSERT_TRUE(target->isOpen());
        services = std::make_unique<AppServices>(
            AppServices::Parts{.statusBoard = &board,
                               .store = &store,
                               .hotKeyBackend = &hotKeys,
                               .pasteboard = pasteboard.get(),
                               .postKeystroke = [this] { return poster->post(); },
                               .windows = &windows,
                               .livePreferences = false});
        services->openLibrary();
        service = &services->pasteService();
        environment = std::make_unique<FakePasteEnvironment>(*service);
        // $DISPLAY, which the live permission check reads, is not this test's server.
        environment->permission = [] { return true; };
        // Both kinds of notice share one counter, since a paste that works may cause neither.
        environment->copyOnlyNotice = [this](const QString&) { ++notices; };
        environment->failureNotice = [this](std::optional<PasteService::SnapshotFailure>) { ++notices; };
        environment->bell = [this] { ++beeps; };
        environment->sound = [] {};
    }

    // Takes things down against the order of SetUp: the environment before the paste service it
    // was built on, and the services before the pasteboard and poster they point to. An xclip that
    // still serves its data is killed and reaped, so it does not outlive the test.
    void TearDown() override {
        environment.reset();
        services.reset();
        if (copier) {
            copier->kill();
            copier->waitForFinished();
        }
    }

    void offer(const PreviousClipboard& previous) {
        // Has to be read before the other program starts. Read later, it could already include the
        // takeover, and the wait at the end would run into its limit.
        const qint64 before = pasteboard->changeCount();
        switch (previous.offeredBy) {
        case PreviousClipboard::OfferedBy::nobody:
            // Nothing changes the clipboard in this case, so there is no change to wait for.
            return;
        case PreviousClipboard::OfferedBy::xclip:
            // xclip offers its input under a single target, hence the one entry.
            copier = copyWithXclip(server.display(), previous.entries.at(0));
            ASSERT_NE(copier, nullptr);
            break;
        case PreviousClipboard::OfferedBy::anotherClient:
            source = std::make_unique<ClipboardSourceClient>(server.display(), previous.entries);
            ASSERT_TRUE(source->isOwner());
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return pasteboard->changeCount() != before; }));
    }

    // Declared first and so destroyed last, after the members that were opened on its display.
    XvfbServer server;
    std::unique_ptr<X11Pasteboard> pasteboard;
    std::unique_ptr<X11PastePoster> poster;
    std::unique_ptr<PasteTargetWindow> target;
    std::unique_ptr<QProcess> copier;
    std::unique_ptr<ClipboardSourceClient> source;
    QTemporaryDir folder;
    // The library never saves and the board never polls: neither is what these tests are about.
    ManualScheduler quietTime;
    StatusCenter board{[] { return true; }};
    FileOperations files;
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), quietTime, board, files};
    FakeHotKeyBackend hotKeys;
    FakeWindowActivation windows;
    std::unique_ptr<AppServices> services;
    // Points into `services`; usable from SetUp until TearDown resets them.
    PasteService* service = nullptr;
    std::unique_ptr<FakePasteEnvironment> environment;
    int beeps = 0;
    int notices = 0;
};

// The snippet reaches the focused window of another program through the real keystroke, and after the
// restore delay every target the previous owner offered reads back byte for byte.
TEST_P(PasteEndToEndTest, PastesIntoTheFocusedWindowAndPutsEveryPreviousTargetBack) {
    const PreviousClipboard& previous = GetParam();
    offer(previous);
    // The comparison after the paste uses this reading and not the parameter, because it also
    // records ownership. Its entries must first equal the parameter's, in the same order, or the
    // test would merely prove that a damaged offer is preserved.
    const ClipboardContents before = readClipboard(server.display());
    ASSERT_TRUE(before.entries == previous.entries) << "the other program's offer did not arrive as made";

    bool posted = false;
    service->paste(snippet, [&] { posted = true; });

    // The wait for the text comes first, as the clipboard still has to hold the snippet while the
    // target window fetches it. Only once the paste is no longer in flight is the clipboard read
    // again.
    ASSERT_TRUE(waitUntil([&] { return target->pastedText().has_value(); }));
    EXPECT_EQ(QString::fromUtf8(*target->pastedText()), snippet);
    EXPECT_EQ(target->pasteKeystrokes(), 1);
    EXPECT_TRUE(posted);
    ASSERT_TRUE(waitUntil([&] { return !service->inFlight(); }));
    EXPECT_FALSE(service->hasPendingRestore());
    expectSameContents(readClipboard(server.display()), before);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(board.pasteError(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(PreviousClipboards, PasteEndToEndTest, testing::ValuesIn(previousClipboards()),
                         [](const testing::TestParamInfo<PreviousClipboard>& info) {
                             // GoogleTest accepts only letters, digits and underscores in names:
                             // "PNG copied with xclip" becomes "PNGcopiedwithxclip". The cast is
                             // needed because isalnum is undefined for negative char values.
                             std::string name;
                             for (const char* character = info.param.name; *character != '\0'; ++character)
                                 if (std::isalnum(static_cast<unsigned char>(*character)))
                                     name += *character;
                             return name;
                         });

// Points $DISPLAY, which the live permission check reads, at the test's server for one scope.
class DisplayVariable {
public:
    // qgetenv returns an empty array for an unset variable as well as for an empty one, so whether
    // it was set is remembered separately. Both are read before the variable is overwritten.
    explicit DisplayVariable(const QByteArray& display)
        : m_saved(qgetenv("DISPLAY")), m_wasSet(qEnvironmentVariableIsSet("DISPLAY")) {
        qputenv("DISPLAY", display);
    }
    ~DisplayVariable() {
        if (m_wasSet)
            qputenv("DISPLAY", m_saved);
        else
            qunsetenv("DISPLAY");
    }

private:
    QByteArray m_saved;
    bool m_wasSet;
};

// On a server without XTEST the live permission check says no: the snippet is only copied, no keystroke
// reaches the focused window, and the notification server on the session bus is told.
TEST(PasteEndToEnd, WithoutXTestOnlyCopiesAndNotifies) {
    XvfbServer server({QStringLiteral("-extension"), QStringLiteral("XTEST")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    // Set before the services are created and, being declared earlier, restored after they are
    // gone, so the live check sees this server throughout.
    const DisplayVariable display(server.display());
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    // The notification server and the services get connections of different names and so talk over
    // the bus as two separate clients.
    FakeNotificationServer notifications(bus.connect(QStringLiteral("notifications")));
    ASSERT_TRUE(notifications.isRegistered());
    QTemporaryDir folder;
    ManualScheduler quietTime;
    StatusCenter board{[] { return true; }};
    FileOperations files;
    SnippetStore store{folder.filePath(QStringLiteral("snippets.json")), quietTime, board, files};

    X11Pasteboard pasteboard(server.display());
    ASSERT_TRUE(pasteboard.isAvailable());
    X11PastePoster poster(server.display());
    PasteTargetWindow target(server.display());
    ASSERT_TRUE(target.isOpen());
    const qint64 before = pasteboard.changeCount();
    const std::unique_ptr<QProcess> copier =
        copyWithXclip(server.display(), {Pasteboard::utf8StringType, "the previous clipboard"});
    ASSERT_NE(copier, nullptr);
    ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() != before; }));

    FakeHotKeyBackend hotKeys;
    FakeWindowActivation windows;
    AppServices services({.statusBoard = &board,
                          .store = &store,
                          .hotKeyBackend = &hotKeys,
                          .pasteboard = &pasteboard,
                          .postKeystroke = [&] { return poster.post(); },
                          .windows = &windows,
                          .bus = bus.connect(QStringLiteral("keyquill")),
                          .livePreferences = false});
    services.openLibrary();
    int beeps = 0;
    // The notifier's beep and the environment's bell below feed the same counter, so the single
    // check for zero covers both.
    services.notifier().beep = [&] { ++beeps; };
    // The permission stays the live check; the notices go to the root's notifier.
    PasteService& service = services.pasteService();
    FakePasteEnvironment environment{service};
    int uses = 0;
    environment.use = [&](const QUuid&, const QString&) { ++uses; };
    environment.bell = [&] { ++beeps; };
    environment.sound = [] {};
    bool posted = false;
    service.paste(snippet, [&] { posted = true; });

    // The notice goes through the bus and arrives with a delay. Waiting for its id first makes the
    // count of calls meaningful.
    ASSERT_TRUE(waitUntil([&] { return !notifications.ids().empty(); }));
    ASSERT_EQ(notifications.calls().size(), 1u);
    EXPECT_EQ(notifications.calls().at(0).summary, QStringLiteral("Copied to clipboard"));
    EXPECT_EQ(notifications.calls().at(0).body,
              QStringLiteral("Press Ctrl+V to paste. Automatic pasting needs an X11 session with XTEST."));
    ASSERT_TRUE(waitUntil([&] { return !service.inFlight(); }));

    // The next checks are about things that must not happen, so they come after the paste has
    // ended and the window has been synchronised; made earlier, they could pass merely because a
    // keystroke was still on its way.
    target.sync();
    EXPECT_EQ(target.pasteKeystrokes(), 0);
    EXPECT_EQ(target.pastedText(), std::nullopt);
    EXPECT_FALSE(posted);
    EXPECT_EQ(uses, 0);
    // Nothing is restored here: the snippet stays on the clipboard for the user to paste by hand,
    // as the notice says. It is offered as text under two targets, with the source marker beside
    // them.
    EXPECT_EQ(readWithXclip(server.display(), Pasteboard::utf8StringType), snippet.toUtf8());
    EXPECT_EQ(readWithXclip(server.display(), Pasteboard::plainTextType), snippet.toUtf8());
    EXPECT_EQ(readWithXclip(server.display(), Pasteboard::sourceMarkerType),
              Pasteboard::sourceIdentifier().toUtf8());
    const std::optional<QStringList> targets = offeredTargets(server.display());
    ASSERT_TRUE(targets.has_value());
    EXPECT_TRUE(targets->contains(Pasteboard::autoGeneratedMarkerType));
    EXPECT_FALSE(targets->contains(Pasteboard::transientMarkerType));
    EXPECT_EQ(beeps, 0);
    // Having told the notification server, the program leaves both messages on the status board
    // empty.
    EXPECT_EQ(board.pasteError(), std::nullopt);
    EXPECT_EQ(board.copyOnlyMessage(), std::nullopt);
}

// A paste that follows another program's copy at once writes while the clipboard owner may still be handling
// that program's takeover: the snippet must be served all the same. The overlap depends on thread timing,
// so the sequence runs many times.
TEST(PasteEndToEnd, ServesTheSnippetWrittenRightAfterAnotherProgramCopied) {
    XvfbServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11Pasteboard pasteboard(server.display());
    // A second connection to the same display, so the read goes through the X server like that of
    // any other client.
    X11Pasteboard otherProgram(server.display());
    ASSERT_TRUE(pasteboard.isAvailable());
    ASSERT_TRUE(otherProgram.isAvailable());
    int unserved = 0;
    for (int round = 0; round < 500; ++round) {
        // From the second round on, `pasteboard` itself owns the clipboard at this point, so xclip
        // takes it away from the very object that writes again a moment later.
        const qint64 before = pasteboard.changeCount();
        const std::unique_ptr<QProcess> copier =
            copyWithXclip(server.display(), {Pasteboard::utf8StringType, "copied elsewhere"});
        ASSERT_NE(copier, nullptr);
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() != before; }));
        ASSERT_TRUE(pasteboard.writeText(snippet, {}, true));
        const Pasteboard::DataRead read = otherProgram.readData(0, Pasteboard::utf8StringType, 5.0, 1 << 20);
        // Counted rather than asserted, so a failure tells how many of the 500 rounds went wrong.
        if (read.status != Pasteboard::ReadStatus::ok || read.data != snippet.toUtf8())
            ++unserved;
        // xclip ends when it loses the clipboard. Waiting for that shows that the write really
        // took over and leaves no old process behind for the next round.
        ASSERT_TRUE(copier->waitForFinished(deadlineMilliseconds));
    }
    EXPECT_EQ(unserved, 0);
}

} // namespace
