#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11SelectionAnswerer.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbServer.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using ReadStatus = Pasteboard::ReadStatus;
constexpr qint64 snapshotBudget = 33554432;
const char* const qtChildVariable = "KEYQUILL_QT_XCB_CHILD";

QByteArray randomBytes(qsizetype size) {
    QRandomGenerator generator(20240611);
    QByteArray bytes(size, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

QByteArray pngBytes() {
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 90, 128));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A program that takes the clipboard and then never answers anyone.
class SilentOwner {
public:
    explicit SilentOwner(const QByteArray& displayName) : m_display(XOpenDisplay(displayName.constData())) {
        const Window window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(m_display, XInternAtom(m_display, "CLIPBOARD", False), window, CurrentTime);
        XSync(m_display, False);
    }
    ~SilentOwner() { XCloseDisplay(m_display); }
    SilentOwner(const SilentOwner&) = delete;
    SilentOwner& operator=(const SilentOwner&) = delete;

private:
    Display* m_display;
};

// A program whose clipboard answers nobody until it has been asked for `expectedRequests` targets, and then
// answers them last to first, large data in chunks. The targets named in `neverAnswered` stay unanswered.
// Only a reader that asks for all its targets before waiting for any answer gets anything from it.
class GatheringOwner {
public:
    GatheringOwner(const QByteArray& displayName, const Pasteboard::Item& contents, int expectedRequests,
                   const QStringList& neverAnswered)
        : m_display(XOpenDisplay(displayName.constData())), m_expectedRequests(expectedRequests),
          m_wake(eventfd(0, EFD_CLOEXEC)) {
        m_answerer.attach(m_display, false);
        m_offer = m_answerer.makeOffer(contents, CurrentTime);
        for (const QString& name : neverAnswered)
            m_neverAnswered.push_back(XInternAtom(m_display, name.toUtf8().constData(), False));
        const Window window =
            XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(m_display, XInternAtom(m_display, "CLIPBOARD", False), window, CurrentTime);
        XSync(m_display, False);
        m_thread = std::thread([this] { serve(); });
    }
    ~GatheringOwner() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
        m_thread.join();
        close(m_wake);
        XCloseDisplay(m_display);
    }
    GatheringOwner(const GatheringOwner&) = delete;
    GatheringOwner& operator=(const GatheringOwner&) = delete;

private:
    void serve() {
        std::vector<XEvent> requests;
        for (;;) {
            pollfd descriptors[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake, POLLIN, 0}};
            poll(descriptors, 2, -1);
            if (descriptors[1].revents != 0)
                return;
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
                    m_answerer.sender().continueTransfer(event.xproperty.window, event.xproperty.atom);
                if (event.type != SelectionRequest)
                    continue;
                requests.push_back(event);
                if (int(requests.size()) != m_expectedRequests)
                    continue;
                for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
                    if (std::find(m_neverAnswered.begin(), m_neverAnswered.end(),
                                  request->xselectionrequest.target) == m_neverAnswered.end())
                        m_answerer.answer(*request, &m_offer);
                }
            }
        }
    }

    Display* m_display;
    int m_expectedRequests;
    int m_wake;
    X11SelectionAnswerer m_answerer;
    X11SelectionAnswerer::Offer m_offer;
    std::vector<Atom> m_neverAnswered;
    std::thread m_thread;
};

class X11PasteboardTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start"; }

    void TearDown() override { stopCopiers(); }

    // Another program copies: xclip stays in the foreground serving the data until it loses the clipboard.
    void copyWithXclip(X11Pasteboard& pasteboard, const QString& type, const QByteArray& data) {
        // An earlier copier left in the middle of an abandoned transfer dies of an X error at some later
        // moment; that death would count as a change and could be taken for this copy.
        stopCopiers();
        const qint64 before = pasteboard.changeCount();
        auto process = std::make_unique<QProcess>();
        // It reports every request it serves; nobody reads that, and a full pipe would stall it.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(QStringLiteral("xclip"),
                       {"-display", server.display(), "-selection", "clipboard", "-quiet", "-t", type, "-i"});
        ASSERT_TRUE(process->waitForStarted());
        process->write(data);
        process->closeWriteChannel();
        copiers.push_back(std::move(process));
        ASSERT_TRUE(waitUntil([&] {
            if (pasteboard.changeCount() == before)
                return false;
            const Pasteboard::TypesRead offered = pasteboard.readTypes(1.0, 0);
            return offered.status == ReadStatus::ok && !offered.items.isEmpty() &&
                   offered.items[0].contains(type);
        }));
    }

    // Lets the server's clock pass the time of everything heard so far, so that a copy made now is later
    // than any time a pasteboard has heard.
    void waitForTheServerClockToMove() {
        Display* clock = XOpenDisplay(server.display().constData());
        ASSERT_NE(clock, nullptr);
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        const Window window = XCreateWindow(clock, DefaultRootWindow(clock), 0, 0, 1, 1, 0, CopyFromParent,
                                            InputOnly, CopyFromParent, CWEventMask, &attributes);
        const Atom stamp = XInternAtom(clock, "KEYQUILL_TEST_TIME", False);
        const auto serverTime = [&] {
            XChangeProperty(clock, window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
            XEvent event;
            XWindowEvent(clock, window, PropertyChangeMask, &event);
            return event.xproperty.time;
        };
        const Time heard = serverTime();
        EXPECT_TRUE(waitUntil([&] { return serverTime() != heard; }));
        XCloseDisplay(clock);
    }

    void stopCopiers() {
        for (const auto& process : copiers) {
            process->kill();
            process->waitForFinished();
        }
        copiers.clear();
    }

    QByteArray pasteWithXclip(const QString& type) {
        QProcess process;
        process.start(QStringLiteral("xclip"),
                      {"-display", server.display(), "-selection", "clipboard", "-t", type, "-o"});
        // The writer answers from its own thread, so waiting here blocks nothing it needs.
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    XvfbServer server;
    std::vector<std::unique_ptr<QProcess>> copiers;
};

TEST_F(X11PasteboardTest, ReadsWhatAnotherProgramCopied) {
    struct Case {
        QString type;
        QByteArray data;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("UTF8_STRING"), QStringLiteral("Grüße aus dem Clipboard ✓").toUtf8()},
        {QStringLiteral("image/png"), pngBytes()},
    };
    X11Pasteboard pasteboard(server.display());
    for (const Case& copied : cases) {
        SCOPED_TRACE(copied.type.toStdString());
        copyWithXclip(pasteboard, copied.type, copied.data);
        const Pasteboard::TypesRead types = pasteboard.readTypes(1.0, 0);
        ASSERT_EQ(types.status, ReadStatus::ok);
        ASSERT_EQ(types.items.size(), 1);
        EXPECT_TRUE(types.items[0].contains(copied.type));
        EXPECT_FALSE(types.items[0].contains(QStringLiteral("TARGETS")));
        const Pasteboard::DataRead data = pasteboard.readData(0, copied.type, 1.0, snapshotBudget);
        EXPECT_EQ(data.status, ReadStatus::ok);
        EXPECT_EQ(data.data, copied.data);
    }
}

TEST_F(X11PasteboardTest, LargeDataTravelsInChunksBothWays) {
    const QString type = QStringLiteral("application/octet-stream");
    const QByteArray large = randomBytes(6 * 1024 * 1024);
    X11Pasteboard pasteboard(server.display());

    copyWithXclip(pasteboard, type, large);
    const Pasteboard::DataRead read = pasteboard.readData(0, type, 10.0, snapshotBudget);
    EXPECT_EQ(read.status, ReadStatus::ok);
    EXPECT_TRUE(read.data == large) << "read " << read.data.size() << " bytes";

    QByteArray reversed = large;
    std::reverse(reversed.begin(), reversed.end());
    ASSERT_TRUE(pasteboard.writeItems({{{type, reversed}}}, false));
    EXPECT_TRUE(pasteWithXclip(type) == reversed);
}

TEST_F(X11PasteboardTest, ReadFromAHungOwnerEndsAtItsDeadline) {
    X11Pasteboard pasteboard(server.display());
    const qint64 before = pasteboard.changeCount();
    auto owner = std::make_unique<SilentOwner>(server.display());
    EXPECT_EQ(pasteboard.changeCount(), before + 1);
    struct Case {
        const char* name;
        std::function<ReadStatus()> read;
    };
    const std::vector<Case> cases = {
        {"types", [&] { return pasteboard.readTypes(0.2, 0).status; }},
        {"data",
         [&] { return pasteboard.readData(0, Pasteboard::plainTextType, 0.2, snapshotBudget).status; }},
    };
    for (const Case& hung : cases) {
        SCOPED_TRACE(hung.name);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(hung.read(), ReadStatus::timedOut);
        EXPECT_GE(timer.elapsed(), 195);
    }
    // Its going away is a change too; the next owner is read normally.
    owner.reset();
    EXPECT_TRUE(waitUntil([&] { return pasteboard.changeCount() == before + 2; }));
    copyWithXclip(pasteboard, Pasteboard::utf8StringType, "after the hang");
    EXPECT_EQ(pasteboard.readData(0, Pasteboard::utf8StringType, 1.0, snapshotBudget).data, "after the hang");
}

TEST_F(X11PasteboardTest, ReadsSeveralTargetsAtOnce) {
    const QString text = Pasteboard::plainTextType;
    const QString html = QStringLiteral("text/html");
    const QString large = QStringLiteral("application/octet-stream");
    const QString hung = QStringLiteral("application/x-never-answered");
    const QByteArray chunked = randomBytes(3 * 1024 * 1024);
    struct Case {
        const char* name;
        QStringList types;
        QStringList neverAnswered;
        qint64 budget;
        std::vector<ReadStatus> expected;
    };
    const std::vector<Case> cases = {
        {"small and chunked data, answered last to first",
         {text, large, html},
         {},
         snapshotBudget,
         {ReadStatus::ok, ReadStatus::ok, ReadStatus::ok}},
        // Read one after another, the hung target would spend the time of all the others.
        {"a target never answered ends at the deadline alone",
         {hung, text, large},
         {hung},
         snapshotBudget,
         {ReadStatus::timedOut, ReadStatus::ok, ReadStatus::ok}},
        // The last asked is answered first and takes most of the budget.
        {"the budget counts the data of all of them",
         {text, html},
         {},
         20,
         {ReadStatus::tooLarge, ReadStatus::ok}},
    };
    const Pasteboard::Item contents{{text, "Grüße ✓"}, {large, chunked}, {html, "<b>Grüße</b>"}};
    X11Pasteboard pasteboard(server.display());
    for (const Case& read : cases) {
        SCOPED_TRACE(read.name);
        const qint64 before = pasteboard.changeCount();
        GatheringOwner owner(server.display(), contents, int(read.types.size()), read.neverAnswered);
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() != before; }));
        const QList<Pasteboard::DataRead> reads =
            pasteboard.readDataTogether(0, read.types, 2.0, read.budget);
        ASSERT_EQ(reads.size(), read.types.size());
        for (qsizetype index = 0; index < reads.size(); ++index) {
            SCOPED_TRACE(read.types[index].toStdString());
            EXPECT_EQ(reads[index].status, read.expected[size_t(index)]);
            const auto offered =
                std::find_if(contents.begin(), contents.end(),
                             [&](const Pasteboard::Entry& entry) { return entry.type == read.types[index]; });
            const bool ok = reads[index].status == ReadStatus::ok;
            EXPECT_TRUE(reads[index].data == (ok ? offered->data : QByteArray()));
        }
    }
}

TEST_F(X11PasteboardTest, RefusesDataOverTheSizeBudget) {
    struct Case {
        const char* name;
        qsizetype size;
        qint64 budget;
        bool ours;
        ReadStatus expected;
    };
    const std::vector<Case> cases = {
        {"small, one byte over", 1000, 999, false, ReadStatus::tooLarge},
        {"small, exactly the budget", 1000, 1000, false, ReadStatus::ok},
        {"chunked, announced over budget", 3 * 1024 * 1024, 1024 * 1024, false, ReadStatus::tooLarge},
        {"chunked, exactly the budget", 3 * 1024 * 1024, 3 * 1024 * 1024, false, ReadStatus::ok},
        {"our own, one byte over", 1000, 999, true, ReadStatus::tooLarge},
    };
    const QString type = QStringLiteral("application/octet-stream");
    X11Pasteboard pasteboard(server.display());
    for (const Case& sized : cases) {
        SCOPED_TRACE(sized.name);
        const QByteArray data = randomBytes(sized.size);
        if (sized.ours)
            ASSERT_TRUE(pasteboard.writeItems({{{type, data}}}, false));
        else
            copyWithXclip(pasteboard, type, data);
        const Pasteboard::DataRead read = pasteboard.readData(0, type, 10.0, sized.budget);
        EXPECT_EQ(read.status, sized.expected);
        EXPECT_EQ(read.data.size(), sized.expected == ReadStatus::ok ? sized.size : 0);
    }
}

TEST_F(X11PasteboardTest, ChangeCountRisesOnceForEveryChange) {
    X11Pasteboard pasteboard(server.display());
    const qint64 start = pasteboard.changeCount();

    ASSERT_TRUE(pasteboard.writeText(QStringLiteral("ours"), {}, true));
    EXPECT_EQ(pasteboard.changeCount(), start + 1);
    // Rewriting while we already own the clipboard still counts as a write.
    ASSERT_TRUE(pasteboard.writeText(QStringLiteral("ours again"), {}, true));
    EXPECT_EQ(pasteboard.changeCount(), start + 2);

    copyWithXclip(pasteboard, Pasteboard::utf8StringType, "theirs");
    EXPECT_EQ(pasteboard.changeCount(), start + 3);
    EXPECT_EQ(pasteboard.readData(0, Pasteboard::utf8StringType, 1.0, snapshotBudget).data, "theirs");

    ASSERT_TRUE(pasteboard.writeText(QStringLiteral("ours once more"), {}, true));
    EXPECT_EQ(pasteboard.changeCount(), start + 4);
    ASSERT_TRUE(waitUntil([&] { return copiers.back()->state() == QProcess::NotRunning; }))
        << "xclip should quit once it has lost the clipboard";
    EXPECT_EQ(pasteboard.changeCount(), start + 4);

    pasteboard.clearContents();
    EXPECT_EQ(pasteboard.changeCount(), start + 5);
    const Pasteboard::TypesRead empty = pasteboard.readTypes(1.0, 0);
    EXPECT_EQ(empty.status, ReadStatus::ok);
    EXPECT_TRUE(empty.items.isEmpty());
    EXPECT_EQ(pasteboard.changeCount(), start + 5);
}

TEST_F(X11PasteboardTest, OtherProgramsReadEveryTargetWeWrite) {
    X11Pasteboard pasteboard(server.display());
    const QString text = QStringLiteral("Grüße ✓");
    const Pasteboard::Item markers{{Pasteboard::transientMarkerType, {}},
                                   {Pasteboard::sourceMarkerType, "org.keyquill.test"}};
    ASSERT_TRUE(pasteboard.writeText(text, markers, true));

    const QStringList targets =
        QString::fromUtf8(pasteWithXclip(QStringLiteral("TARGETS"))).split('\n', Qt::SkipEmptyParts);
    const QStringList expectedTargets = {QStringLiteral("TARGETS"),          QStringLiteral("TIMESTAMP"),
                                         Pasteboard::plainTextType,          Pasteboard::utf8StringType,
                                         Pasteboard::transientMarkerType,    Pasteboard::sourceMarkerType,
                                         Pasteboard::passwordManagerHintType};
    EXPECT_EQ(targets, expectedTargets);
    EXPECT_EQ(pasteWithXclip(Pasteboard::plainTextType), text.toUtf8());
    EXPECT_EQ(pasteWithXclip(Pasteboard::utf8StringType), text.toUtf8());
    EXPECT_EQ(pasteWithXclip(Pasteboard::transientMarkerType), QByteArray());
    EXPECT_EQ(pasteWithXclip(Pasteboard::sourceMarkerType), "org.keyquill.test");
    EXPECT_EQ(pasteWithXclip(Pasteboard::passwordManagerHintType), "secret");

    // Our own clipboard is answered here, in the order written.
    const Pasteboard::TypesRead types = pasteboard.readTypes(1.0, 0);
    ASSERT_EQ(types.items.size(), 1);
    EXPECT_EQ(types.items[0], expectedTargets.mid(2));
    EXPECT_EQ(pasteboard.readData(0, Pasteboard::sourceMarkerType, 1.0, snapshotBudget).data,
              "org.keyquill.test");

    // Another instance reads it through X; a type we do not offer is refused.
    X11Pasteboard elsewhere(server.display());
    EXPECT_EQ(elsewhere.readTypes(1.0, 0).items, types.items);
    EXPECT_EQ(elsewhere.readData(0, Pasteboard::plainTextType, 1.0, snapshotBudget).data, text.toUtf8());
    EXPECT_EQ(elsewhere.readData(0, Pasteboard::pngType, 1.0, snapshotBudget).status, ReadStatus::noData);

    // Rebuilt items: one set of targets, the first item's data winning for a type offered twice.
    const QByteArray png = pngBytes();
    ASSERT_TRUE(
        pasteboard.writeItems({{{Pasteboard::pngType, png}},
                               {{Pasteboard::pngType, "other"}, {Pasteboard::utf8StringType, "caption"}}},
                              false));
    EXPECT_EQ(pasteWithXclip(Pasteboard::pngType), png);
    EXPECT_EQ(pasteWithXclip(Pasteboard::utf8StringType), "caption");
}

// The types a program offered with its last copy are asked for along with the targets of its next one. What
// comes back must be the new copy's data, whatever the program offers now, however large it has become and
// however soon it copies again.
TEST_F(X11PasteboardTest, ReadsAheadWhatTheSameProgramOfferedLastWithoutServingStaleData) {
    X11Pasteboard pasteboard(server.display());
    X11Pasteboard elsewhere(server.display());
    const auto copyElsewhere = [&](const Pasteboard::Item& contents) {
        const qint64 before = pasteboard.changeCount();
        ASSERT_TRUE(elsewhere.writeItems({contents}, false));
        ASSERT_TRUE(waitUntil([&] { return pasteboard.changeCount() != before; }));
    };
    const auto typesOf = [](const Pasteboard::Item& contents) {
        QStringList types;
        for (const Pasteboard::Entry& entry : contents)
            types.append(entry.type);
        return types;
    };
    // As the paste pipeline reads: the types, then the data of them all, within one budget.
    const auto expectSnapshot = [&](const Pasteboard::Item& contents, qint64 budget, ReadStatus expected) {
        const Pasteboard::TypesRead listed = pasteboard.readTypes(10.0, budget);
        ASSERT_EQ(listed.items.size(), 1);
        ASSERT_EQ(listed.items[0], typesOf(contents));
        const QList<Pasteboard::DataRead> reads =
            pasteboard.readDataTogether(0, listed.items[0], 10.0, budget);
        for (qsizetype index = 0; index < contents.size(); ++index) {
            SCOPED_TRACE(contents[index].type.toStdString());
            EXPECT_EQ(reads[index].status, contents[index].data.size() > budget ? expected : ReadStatus::ok);
            if (reads[index].status == ReadStatus::ok) {
                EXPECT_TRUE(reads[index].data == contents[index].data);
            }
        }
    };
    const QString special = QStringLiteral("application/x-special");
    const QByteArray large = randomBytes(3 * 1024 * 1024);

    const Pasteboard::Item first{{Pasteboard::plainTextType, "one"}, {special, "first"}};
    copyElsewhere(first);
    expectSnapshot(first, snapshotBudget, ReadStatus::ok);

    // One type gone, one new, the text changed.
    const Pasteboard::Item second{{Pasteboard::pngType, pngBytes()}, {Pasteboard::plainTextType, "two"}};
    copyElsewhere(second);
    expectSnapshot(second, snapshotBudget, ReadStatus::ok);

    // The text that was small is now larger than the budget, and comes in chunks: refused as too large. Once
    // more within a budget that holds it: read whole, not cut short by the read ahead, which would leave the
    // program stalled in the middle of a transfer.
    const Pasteboard::Item third{{Pasteboard::plainTextType, large}};
    copyElsewhere(third);
    expectSnapshot(third, 1024 * 1024, ReadStatus::tooLarge);
    copyElsewhere(second);
    expectSnapshot(second, snapshotBudget, ReadStatus::ok);
    copyElsewhere(third);
    expectSnapshot(third, snapshotBudget, ReadStatus::ok);

    // A copy between the types and the data: the data are the new copy's, not those read ahead.
    copyElsewhere(first);
    expectSnapshot(first, snapshotBudget, ReadStatus::ok);
    copyElsewhere(first);
    const Pasteboard::TypesRead listed = pasteboard.readTypes(10.0, snapshotBudget);
    ASSERT_EQ(listed.items.size(), 1);
    const Pasteboard::Item fourth{{Pasteboard::plainTextType, "four"}, {special, "fourth"}};
    copyElsewhere(fourth);
    const QList<Pasteboard::DataRead> reads =
        pasteboard.readDataTogether(0, listed.items[0], 10.0, snapshotBudget);
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads[0].data, "four");
    EXPECT_EQ(reads[1].data, "fourth");
}

TEST_F(X11PasteboardTest, HeldContentsAnswerOnlyWhileThisProcessOwnsTheClipboard) {
    X11Pasteboard pasteboard(server.display());
    EXPECT_FALSE(pasteboard.heldContents().has_value());
    const Pasteboard::Item written{{Pasteboard::plainTextType, "held here"},
                                   {Pasteboard::utf8StringType, "held here"},
                                   {Pasteboard::pngType, pngBytes()}};
    ASSERT_TRUE(pasteboard.writeItems({written}, true));
    EXPECT_EQ(pasteboard.heldContents(), written);

    // The answer comes from the server's word on the owner: an owner that never replies cannot stall it.
    {
        SilentOwner other(server.display());
        EXPECT_FALSE(pasteboard.heldContents().has_value());
    }
    ASSERT_TRUE(pasteboard.writeItems({written}, true));
    pasteboard.clearContents();
    EXPECT_FALSE(pasteboard.heldContents().has_value());
}

TEST_F(X11PasteboardTest, WriteStandsOverACopyNotHeardOfYet) {
    X11Pasteboard pasteboard(server.display());
    ASSERT_TRUE(pasteboard.writeText(QStringLiteral("ours"), {}, true));
    // Hears the report of our own claim, whose time the next claim starts from.
    const qint64 start = pasteboard.changeCount();

    waitForTheServerClockToMove();
    SilentOwner other(server.display());

    const Pasteboard::Item written{{Pasteboard::utf8StringType, "ours again"}};
    ASSERT_TRUE(pasteboard.writeItems({written}, true));
    EXPECT_EQ(pasteboard.heldContents(), written);
    EXPECT_EQ(pasteWithXclip(Pasteboard::utf8StringType), "ours again");
    EXPECT_EQ(pasteboard.changeCount(), start + 2);
}

// A started write takes the clipboard only when no change came after the last one heard; whether it did is
// asked afterwards.
TEST_F(X11PasteboardTest, StartedWriteLeavesACopyNotHeardOfYetAlone) {
    // One pasteboard throughout, as in the program: the server resets, refusing connections for a moment,
    // whenever its last client leaves.
    X11Pasteboard pasteboard(server.display());
    for (const bool copiedUnheard : {false, true}) {
        SCOPED_TRACE(copiedUnheard ? "a copy not heard of yet" : "no copy since the last one heard");
        ASSERT_TRUE(pasteboard.writeText(QStringLiteral("ours"), {}, true));
        const qint64 start = pasteboard.changeCount();
        std::optional<SilentOwner> other;
        if (copiedUnheard) {
            waitForTheServerClockToMove();
            other.emplace(server.display());
        }

        const Pasteboard::Item written{{Pasteboard::utf8StringType, "ours again"}};
        ASSERT_TRUE(pasteboard.startWrite({written}, true));
        EXPECT_EQ(pasteboard.startedWriteTook(), !copiedUnheard);
        EXPECT_EQ(pasteboard.heldContents(), copiedUnheard ? std::nullopt : std::optional(written));
        if (!copiedUnheard) {
            EXPECT_EQ(pasteWithXclip(Pasteboard::utf8StringType), "ours again");
        }
        // Our write and, when there was one, the other program's copy.
        EXPECT_EQ(pasteboard.changeCount(), start + (copiedUnheard ? 2 : 1));
    }
}

TEST_F(X11PasteboardTest, QtInThisProcessNeitherStallsNorIsStalled) {
    // Qt must run on X here, so the checks run in a child process of this test program.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(server.display()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QString::fromLatin1(qtChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=QtOnX11InProcess.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 2 tests"))) << output.toStdString();
}

TEST_F(X11PasteboardTest, OutlivesTheServerGoingAway) {
    auto pasteboard = std::make_unique<X11Pasteboard>(server.display());
    ASSERT_TRUE(pasteboard->writeItems({{{Pasteboard::plainTextType, "kept until logout"}}}, false));
    // The serving thread has answered another program, so it sits on its connection when the server dies.
    ASSERT_EQ(pasteWithXclip(Pasteboard::plainTextType), "kept until logout");

    server.kill();

    EXPECT_FALSE(pasteboard->writeItems({{{Pasteboard::plainTextType, "after logout"}}}, false));
    EXPECT_NE(pasteboard->readData(0, Pasteboard::plainTextType, 1.0, snapshotBudget).status, ReadStatus::ok);
    EXPECT_FALSE(pasteboard->isAvailable());
    EXPECT_EQ(pasteboard->heldContents(), std::nullopt);
    // The closed connection is readable at once; the event loop lets the reader notice it and stop listening.
    QCoreApplication::processEvents();

    std::promise<void> destroyed;
    std::future<void> done = destroyed.get_future();
    std::thread destroyer([&] {
        pasteboard.reset();
        destroyed.set_value();
    });
    const bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (returned)
        destroyer.join();
    else
        destroyer.detach();
    ASSERT_TRUE(returned) << "closing the lost connections hangs";
}

TEST(QtOnX11InProcess, QtClipboardIsReadWithoutAskingX) {
    if (qEnvironmentVariableIsEmpty(qtChildVariable))
        GTEST_SKIP() << "runs in the child process of QtInThisProcessNeitherStallsNorIsStalled";
    QGuiApplication::clipboard()->setText(QStringLiteral("copied in Keyquill"));
    ASSERT_TRUE(QGuiApplication::clipboard()->ownsClipboard());
    X11Pasteboard pasteboard(qgetenv("DISPLAY"));
    const std::optional<Pasteboard::Item> held = pasteboard.heldContents();
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(held->contains(Pasteboard::Entry{Pasteboard::plainTextType, "copied in Keyquill"}));
    // Qt answers only from the GUI thread, which this read occupies: through X it would time out.
    const Pasteboard::TypesRead types = pasteboard.readTypes(1.0, 0);
    ASSERT_EQ(types.status, ReadStatus::ok);
    ASSERT_EQ(types.items.size(), 1);
    EXPECT_TRUE(types.items[0].contains(Pasteboard::plainTextType));
    const Pasteboard::DataRead data = pasteboard.readData(0, Pasteboard::plainTextType, 1.0, snapshotBudget);
    EXPECT_EQ(data.status, ReadStatus::ok);
    EXPECT_EQ(data.data, "copied in Keyquill");
}

TEST(QtOnX11InProcess, QtReadsOurClipboard) {
    if (qEnvironmentVariableIsEmpty(qtChildVariable))
        GTEST_SKIP() << "runs in the child process of QtInThisProcessNeitherStallsNorIsStalled";
    X11Pasteboard pasteboard(qgetenv("DISPLAY"));
    ASSERT_TRUE(pasteboard.writeText(QStringLiteral("pasted by Keyquill"), {}, true));
    ASSERT_TRUE(waitUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
    // Qt blocks the GUI thread while it waits for the owner, and reads nothing if the owner never answers.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("pasted by Keyquill"));
}

} // namespace
