/*
 * Checks what the paste service saves from the clipboard before a paste and what it puts back
 * afterwards. The first test calls snapshot() directly on a table of clipboards and compares the
 * result and the exact order of reads. The other two run whole pastes by advancing the manual
 * scheduler past the keystroke and the restore. Two clocks are kept apart: the scheduler fires the
 * delayed steps, while the environment's clock measures how long reads take.
 */
#include "library/StatusCenter.h"
#include "pasting/PasteService.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/fakes/FakePasteEnvironment.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

using Failure = PasteService::SnapshotFailure;
using Item = Pasteboard::Item;

// One block of this size fits the snapshot's size budget and two do not, which the two cases with
// `big` rely on.
constexpr qsizetype twentyMiB = 20 * 1024 * 1024;
const QString text = Pasteboard::plainTextType;
const QString html = QStringLiteral("text/html");
const QString png = Pasteboard::pngType;
const QString jpeg = Pasteboard::jpegType;
const QString heic = Pasteboard::heicType;
const QString tiff = Pasteboard::tiffType;
const QString bmp = Pasteboard::bmpType;

// A paste service on the in-memory clipboard whose reads take the time the test gives them, on a clock that
// only reads move. `overrun` adds time to a read past its deadline, as a platform read that ignores it would.
// Every read is listed as "item type". Pastes type at once and count nothing.
struct Snapshotter {
    Snapshotter() {
        environment.clock = [this] { return now; };
        environment.permission = [] { return true; };
        environment.post = [] { return true; };
        environment.values = [] { return PreferenceValues(); };
        environment.use = [](const QUuid&, const QString&) {};
        environment.bell = [] {};
        pasteboard.onTimePassed = [this](double seconds) { now += seconds; };
        pasteboard.onRead = [this](qsizetype item, const QString& type) {
            // The attempt is listed even when it yields nothing: the unreadable and the too slow
            // cases below still expect their read in the list.
            reads.append(QString::number(item) + QLatin1Char(' ') + type);
            // A type without an entry gives 0.0, so only the types a case names overrun.
            now += overrun.value(type);
        };
    }

    // The service is built from the members above it, so it has to stay declared after them.
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    FakePasteboard pasteboard;
    FakePasteEnvironment environment{scheduler};
    PasteService service{pasteboard, scheduler, board, environment};
    // The first test passes this same value to snapshot() as the start time, so a clock at 101.2
    // means 1.2 seconds have been used.
    double now = 100.0;
    QHash<QString, double> overrun;
    QStringList reads;
};

// One clipboard with the reads, the saved items and the failure it should lead to. A refused
// snapshot is expected to save nothing, even when some reads succeeded; an empty `saved` without a
// failure is the success of an empty clipboard.
struct SnapshotCase {
    const char* name;
    QList<Item> clipboard;
    std::function<void(FakePasteboard&, QHash<QString, double>&)> setup;
    QStringList reads;
    QList<Item> saved;
    std::optional<Failure> failure;
};

TEST(ClipboardSnapshot, SavesWhatItMustWithinItsBudgets) {
    const QByteArray big(twentyMiB, 'b');
    // Reads go through the items in passes: what is surely required, then bitmaps that turned out
    // to be required, then optional ones. With {PNG "P", TIFF} and {empty PNG, BMP} the order is
    // PNG of item 0, PNG of item 1, BMP of item 1, and TIFF of item 0 last. The BMP is required
    // because its PNG holds no data, while the TIFF is a bonus beside a good PNG. Losing a bonus
    // read drops that type; losing a required one refuses the snapshot.
    const std::vector<SnapshotCase> cases = {
        {"an empty clipboard", {}, {}, {}, {}, std::nullopt},
        {"every type of a plain item, in the item's order",
         {{{html, "<b>x</b>"}, {text, "x"}}},
         {},
         {"0 text/html", "0 " + text},
         {{{html, "<b>x</b>"}, {text, "x"}}},
         std::nullopt},
        {"PNG in the first pass, TIFF last as a bonus",
         {{{png, "P"}, {tiff, "T"}}, {{text, "x"}}},
         {},
         {"0 image/png", "1 " + text, "0 image/tiff"},
         {{{png, "P"}, {tiff, "T"}}, {{text, "x"}}},
         std::nullopt},
        {"TIFF alone is required in the first pass",
         {{{tiff, "T"}}, {{text, "x"}}},
         {},
         {"0 image/tiff", "1 " + text},
         {{{tiff, "T"}}, {{text, "x"}}},
         std::nullopt},
        {"an empty PNG makes the bitmap required, in the second pass before any bonus",
         {{{png, "P"}, {tiff, "T"}}, {{png, ""}, {bmp, "B"}}},
         {},
         {"0 image/png", "1 image/png", "1 image/bmp", "0 image/tiff"},
         {{{png, "P"}, {tiff, "T"}}, {{png, ""}, {bmp, "B"}}},
         std::nullopt},
        {"beside an empty PNG an unreadable TIFF refuses the paste",
         {{{png, ""}, {tiff, "T"}}},
         [](FakePasteboard& pasteboard, QHash<QString, double>&) { pasteboard.makeUnreadable(0, tiff); },
         {"0 image/png", "0 image/tiff"},
         {},
         Failure::incomplete},
        {"beside a JPEG an unreadable TIFF is left out",
         {{{jpeg, "J"}, {tiff, "T"}}},
         [](FakePasteboard& pasteboard, QHash<QString, double>&) { pasteboard.makeUnreadable(0, tiff); },
         {"0 image/jpeg", "0 image/tiff"},
         {{{jpeg, "J"}}},
         std::nullopt},
        {"a type whose data cannot be produced",
         {{{text, "x"}, {QStringLiteral("application/x-lazy"), "l"}}},
         [](FakePasteboard& pasteboard, QHash<QString, double>&) {
             // The text of the same item was read successfully, yet nothing is saved: a partial
             // copy of the clipboard does not count as a snapshot.
             pasteboard.makeUnreadable(0, QStringLiteral("application/x-lazy"));
         },
         {"0 " + text, "0 application/x-lazy"},
         {},
         Failure::incomplete},
        {"an item offering no types", {{{text, "x"}}, {}}, {}, {"0 " + text}, {}, Failure::incomplete},
        {"20 MiB saved and 20 MiB more required",
         {{{text, big}}, {{html, big}}},
         {},
         {"0 " + text, "1 text/html"},
         {},
         Failure::tooLarge},
        {"20 MiB more as an optional TIFF is left out",
         {{{png, big}, {tiff, big}}},
         {},
         {"0 image/png", "0 image/tiff"},
         {{{png, big}}},
         std::nullopt},
        {"a required read that would end after a second",
         {{{text, "x"}}},
         [](FakePasteboard& pasteboard, QHash<QString, double>&) { pasteboard.setReadDuration(text, 1.2); },
         {"0 " + text},
         {},
         Failure::tooSlow},
        {"a required read ending at exactly a second",
         {{{text, "x"}}},
         [](FakePasteboard& pasteboard, QHash<QString, double>&) { pasteboard.setReadDuration(text, 1.0); },
         {"0 " + text},
         {{{text, "x"}}},
         std::nullopt},
        {"an optional read still running at a second is dropped",
         {{{png, "P"}, {tiff, "T"}}},
         [](FakePasteboard& pasteboard, QHash<QString, double>&) {
             // The PNG ends at 0.9 s, inside the first second. The TIFF would end at 1.4 s, past
             // it, and is given up without failing the snapshot. The overrun cases further down go
             // beyond the deadline: 1.5 s costs only the TIFF, 1.2 s also keeps the BMP from being
             // started, and 2.1 s refuses everything.
             pasteboard.setReadDuration(png, 0.9);
             pasteboard.setReadDuration(tiff, 0.5);
         },
         {"0 image/png", "0 image/tiff"},
         {{{png, "P"}}},
         std::nullopt},
        {"an optional read that ends at 1.5 s is dropped and the snapshot still succeeds",
         {{{png, "P"}, {tiff, "T"}}},
         [](FakePasteboard&, QHash<QString, double>& overrun) { overrun.insert(tiff, 1.5); },
         {"0 image/png", "0 image/tiff"},
         {{{png, "P"}}},
         std::nullopt},
        {"after the first second no optional read starts",
         {{{png, "P"}, {tiff, "T"}}, {{heic, "H"}, {bmp, "B"}}},
         [](FakePasteboard&, QHash<QString, double>& overrun) { overrun.insert(tiff, 1.2); },
         {"0 image/png", "1 image/heic", "0 image/tiff"},
         {{{png, "P"}}, {{heic, "H"}}},
         std::nullopt},
        {"any read that ends after two seconds",
         {{{png, "P"}, {tiff, "T"}}},
         [](FakePasteboard&, QHash<QString, double>& overrun) { overrun.insert(tiff, 2.1); },
         {"0 image/png", "0 image/tiff"},
         {},
         Failure::tooSlow},
        {"a required read that overran its second",
         {{{text, "x"}}},
         [](FakePasteboard&, QHash<QString, double>& overrun) { overrun.insert(text, 1.1); },
         {"0 " + text},
         {},
         Failure::tooSlow},
    };
    for (const SnapshotCase& test : cases) {
        SCOPED_TRACE(test.name);
        Snapshotter run;
        // The clipboard is filled before setup runs, because setup refers to items by their index.
        run.pasteboard.copyFromElsewhere(test.clipboard);
        if (test.setup)
            test.setup(run.pasteboard, run.overrun);
        const PasteService::SnapshotResult result = run.service.snapshot(100.0);
        EXPECT_EQ(result.failure, test.failure);
        // Compared inside EXPECT_TRUE, so a mismatch prints the expression and not the data, which
        // can be 20 MiB.
        EXPECT_TRUE(result.saved == test.saved);
        EXPECT_EQ(run.reads, test.reads);
    }
}

// A restore is limited to this computer when one of the saved items carried Keyquill's own source
// marker. The marker's value decides, not its presence: the second case has the type with another
// program's value and expects an unrestricted restore. One marked item among several is enough, as
// the third case shows.
TEST(ClipboardSnapshot, RestoresEveryItemAndTypeForThisComputerOnlyWhenTheyWereOurs) {
    struct Case {
        const char* name;
        QList<Item> clipboard;
        bool currentHostOnly;
    };
    const QByteArray ours = Pasteboard::fallbackSourceIdentifier.toUtf8();
    const std::vector<Case> cases = {
        {"another program's items", {{{html, "<i>h</i>"}, {text, "h"}}, {{png, "P"}, {tiff, "T"}}}, false},
        {"another program's source marker",
         {{{text, "h"}, {Pasteboard::sourceMarkerType, "org.example.Other"}}},
         false},
        {"our own marker on one item",
         {{{text, "h"}}, {{text, "s"}, {Pasteboard::sourceMarkerType, ours}}},
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Snapshotter run;
        run.pasteboard.copyFromElsewhere(test.clipboard);
        run.service.paste(QStringLiteral("snippet"));
        run.scheduler.advance(PasteService::postDelay);
        // The snippet itself is on the clipboard now, written for this computer only. A false
        // value after the restore therefore comes from the restore's own write.
        ASSERT_TRUE(run.pasteboard.lastWriteWasCurrentHostOnly());
        run.scheduler.advance(PreferenceValues::defaultRestoreDelay);
        EXPECT_TRUE(run.pasteboard.items() == test.clipboard);
        EXPECT_EQ(run.pasteboard.lastWriteWasCurrentHostOnly(), test.currentHostOnly);
        // The snippet and the restore; copies made with copyFromElsewhere are not counted.
        EXPECT_EQ(run.pasteboard.writeCount(), 2);
    }
}

TEST(ClipboardSnapshot, RestoreLeavesAForeignCopyAlone) {
    Snapshotter run;
    // Replaces the clock that only reads move, so time passes for the service as the scheduler
    // advances.
    run.environment.clock = [&run] { return run.scheduler.uptime(); };
    run.pasteboard.copyFromElsewhere({{{text, "before"}}});
    run.service.paste(QStringLiteral("snippet"));
    // After the keystroke, which follows the post delay, and before the restore is due.
    run.scheduler.advance(0.2);
    run.pasteboard.copyFromElsewhere({{{png, "P"}}});
    // Well past the time of the restore, which must find the foreign copy and neither write nor
    // clear.
    run.scheduler.advance(1.0);
    EXPECT_TRUE(run.pasteboard.items() == QList<Item>({{{png, "P"}}}));
    EXPECT_EQ(run.pasteboard.writeCount(), 1);
    EXPECT_EQ(run.pasteboard.clearCount(), 0);
    EXPECT_FALSE(run.service.inFlight());
    EXPECT_EQ(run.board.pasteError(), std::nullopt);
}

} // namespace
