#include "library/StatusCenter.h"
#include "pasting/PasteService.h"
#include "platform/x11/X11ErrorSilencer.h"
#include "platform/x11/X11Pasteboard.h"
#include "platform/x11/X11SelectionAnswerer.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XvfbServer.h"
#include "tests/support/fakes/FakePasteEnvironment.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QRandomGenerator>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>

namespace {

using Failure = PasteService::SnapshotFailure;

const QString html = QStringLiteral("text/html");

// Large enough to travel in chunks.
QByteArray chunkedBytes() {
    QByteArray bytes(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(20240611).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes;
}

// Another program's copy that goes away while it is being read: asked for `fatalTarget`, it destroys its
// window or closes its connection at once, or starts sending the data in chunks and closes its connection
// once the reader has taken the first. Every other request is answered from its own thread.
class VanishingOwner {
public:
    enum class Death { destroysWindow, closesConnection, closesMidTransfer };

    VanishingOwner(const QByteArray& displayName, const Pasteboard::Item& contents,
                   const QString& fatalTarget, Death death)
        : m_display(XOpenDisplay(displayName.constData())), m_death(death), m_wake(eventfd(0, EFD_CLOEXEC)) {
        // Requests that came in as it went are answered onto requestor windows the reader has closed.
        X11ErrorSilencer::add(m_display);
        m_answerer.attach(m_display, false);
        m_offer = m_answerer.makeOffer(contents, CurrentTime);
        m_fatalTarget = XInternAtom(m_display, fatalTarget.toUtf8().constData(), False);
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(m_display, XInternAtom(m_display, "CLIPBOARD", False), m_window, CurrentTime);
        XSync(m_display, False);
        m_thread = std::thread([this] { serve(); });
    }
    ~VanishingOwner() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
        m_thread.join();
        ::close(m_wake);
        if (m_display != nullptr)
            close();
    }
    VanishingOwner(const VanishingOwner&) = delete;
    VanishingOwner& operator=(const VanishingOwner&) = delete;

    bool hasVanished() const { return m_vanished; }

private:
    void serve() {
        std::optional<Window> dyingTransfer;
        int takenParts = 0;
        while (m_display != nullptr) {
            pollfd descriptors[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake, POLLIN, 0}};
            poll(descriptors, 2, -1);
            if (descriptors[1].revents != 0)
                return;
            while (m_display != nullptr && XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
                    // The first deletion takes the announcement, the second the first chunk.
                    if (dyingTransfer == event.xproperty.window && ++takenParts == 2)
                        vanish();
                    else
                        m_answerer.sender().continueTransfer(event.xproperty.window, event.xproperty.atom);
                    continue;
                }
                if (event.type != SelectionRequest)
                    continue;
                if (event.xselectionrequest.target != m_fatalTarget) {
                    m_answerer.answer(event, &m_offer);
                } else if (m_death == Death::closesMidTransfer) {
                    m_answerer.answer(event, &m_offer);
                    dyingTransfer = event.xselectionrequest.requestor;
                } else {
                    vanish();
                }
            }
        }
    }

    void vanish() {
        // Noted first: the reader may hear of it before the call that causes it returns.
        m_vanished = true;
        if (m_death == Death::destroysWindow) {
            XDestroyWindow(m_display, m_window);
            XFlush(m_display);
        } else {
            close();
        }
    }

    void close() {
        XCloseDisplay(m_display);
        X11ErrorSilencer::remove(m_display);
        m_display = nullptr;
    }

    Display* m_display;
    Death m_death;
    int m_wake;
    unsigned long m_window = 0;
    unsigned long m_fatalTarget = 0;
    X11SelectionAnswerer m_answerer;
    X11SelectionAnswerer::Offer m_offer;
    std::atomic<bool> m_vanished = false;
    std::thread m_thread;
};

struct VanishingCase {
    const char* name;
    QString fatalTarget;
    VanishingOwner::Death death;
};

const std::vector<VanishingCase> vanishingCases = {
    {"closes its connection when asked for its targets", QStringLiteral("TARGETS"),
     VanishingOwner::Death::closesConnection},
    {"destroys its window when asked for its text", Pasteboard::plainTextType,
     VanishingOwner::Death::destroysWindow},
    {"closes its connection when asked for its text", Pasteboard::plainTextType,
     VanishingOwner::Death::closesConnection},
    {"closes its connection after the first chunk", html, VanishingOwner::Death::closesMidTransfer},
};

const Pasteboard::Item copied = {{Pasteboard::plainTextType, "copied text"}, {html, chunkedBytes()}};

// A paste service on the real clipboard of a private X server, typing nothing. Its clock never moves, so
// only the outcome tells a read that ran into its deadline ("took too long") from one that ended when the
// owner went ("incomplete").
struct X11PasteRig {
    std::unique_ptr<PasteService> makeService(std::function<bool()> poster) {
        environment.post = std::move(poster);
        return std::make_unique<PasteService>(pasteboard, scheduler, board, environment);
    }

    XvfbServer server;
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    X11Pasteboard pasteboard{server.display()};
    FakePasteEnvironment environment{scheduler};
};

TEST(VanishingOwner, SnapshotEndsAsIncompleteWhenTheOwnerGoesAwayMidRead) {
    X11PasteRig rig;
    ASSERT_TRUE(rig.pasteboard.isAvailable());
    const std::unique_ptr<PasteService> service = rig.makeService([] { return true; });
    for (const VanishingCase& vanishing : vanishingCases) {
        SCOPED_TRACE(vanishing.name);
        const qint64 before = rig.pasteboard.changeCount();
        VanishingOwner owner(rig.server.display(), copied, vanishing.fatalTarget, vanishing.death);
        ASSERT_TRUE(waitUntil([&] { return rig.pasteboard.changeCount() == before + 1; }));
        const PasteService::SnapshotResult result = service->snapshot(rig.scheduler.uptime());
        EXPECT_TRUE(owner.hasVanished());
        EXPECT_EQ(result.failure, std::optional<Failure>(Failure::incomplete));
        EXPECT_TRUE(result.saved.isEmpty());
        // The reader heard it go.
        EXPECT_EQ(rig.pasteboard.changeCountHeard(), before + 2);
    }
}

// The owner's going away changes the clipboard, so the paste takes its snapshot again, of the clipboard the
// owner left behind, and goes on at once.
TEST(VanishingOwner, PasteGoesOnWithTheClipboardTheOwnerLeftBehind) {
    X11PasteRig rig;
    ASSERT_TRUE(rig.pasteboard.isAvailable());
    int posted = 0;
    const std::unique_ptr<PasteService> service = rig.makeService([&] {
        ++posted;
        return true;
    });
    for (const VanishingCase& vanishing : vanishingCases) {
        SCOPED_TRACE(vanishing.name);
        posted = 0;
        const qint64 before = rig.pasteboard.changeCount();
        VanishingOwner owner(rig.server.display(), copied, vanishing.fatalTarget, vanishing.death);
        ASSERT_TRUE(waitUntil([&] { return rig.pasteboard.changeCount() == before + 1; }));
        service->paste(QStringLiteral("snippet"));
        EXPECT_TRUE(owner.hasVanished());
        EXPECT_EQ(rig.board.pasteError(), std::nullopt);
        rig.scheduler.advance(PasteService::postDelay);
        EXPECT_EQ(posted, 1);
        rig.scheduler.advance(10.0);
        EXPECT_FALSE(service->inFlight());
        EXPECT_EQ(rig.board.pasteError(), std::nullopt);
    }
}

} // namespace
