/*
 * Plays sequences of key presses, foreign copies, cancellations and write failures against the
 * paste service and compares everything it does, with times, to an expected log. PasteTimeline
 * joins the service to fakes whose callbacks append lines to that log, and Step objects act on it
 * at given moments. A paste saves the clipboard, writes the snippet, types the keystroke after a
 * short delay and restores the clipboard after a longer one; later requests wait their turn. The
 * last three tests look at details the log does not show: the board's messages, the written types
 * and the onPosted callback.
 */
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/UsageStore.h"
#include "pasting/PasteService.h"
#include "tests/pasting/RecordingPasteboard.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/fakes/FakePasteEnvironment.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QHash>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using Failure = PasteService::SnapshotFailure;

// These messages are compared in full with what the service puts on the board, so a change of
// wording there has to be made here too.
const std::string incompleteMessage = "Couldn't paste — your clipboard has data Keyquill can't safely save. "
                                      "Nothing was pasted; your clipboard is unchanged.";
const std::string tooLargeMessage =
    "Couldn't paste — your clipboard is too large to save. Nothing was pasted; your clipboard is unchanged.";
const std::string tooSlowMessage =
    "Couldn't paste — your clipboard took too long to read. Nothing was pasted; "
    "your clipboard is unchanged.";
const std::string changingMessage =
    "Couldn't paste — your clipboard kept changing. Nothing was pasted; try again.";
const std::string keystrokeMessage =
    "Couldn't paste — Keyquill couldn't create the keyboard events. Try again.";
const std::string restoreMessage =
    "Pasted, but couldn't restore your previous clipboard. Your snippet is still on it.";
const std::string writeMessage =
    "Couldn't paste — Keyquill couldn't put the snippet on your clipboard. Try again.";

// An empty value stands for the other failure that is announced: the paste went through but the
// old clipboard could not be put back.
QString failureName(std::optional<Failure> failure) {
    if (!failure)
        return QStringLiteral("not restored");
    // Without a default case the compiler can warn when an enumerator is added; the return at the
    // end covers values outside the enumeration.
    switch (*failure) {
    case Failure::incomplete:
        return QStringLiteral("incomplete");
    case Failure::tooLarge:
        return QStringLiteral("too large");
    case Failure::tooSlow:
        return QStringLiteral("too slow");
    case Failure::changing:
        return QStringLiteral("changing");
    }
    return {};
}

Pasteboard::Item textItem(const QString& text) {
    return {{Pasteboard::plainTextType, text.toUtf8()}};
}

// A paste service on the in-memory clipboard ("old" on it) and a manual clock, pasting from a library of
// the snippets A to D (texts "a" to "d"). Every platform operation writes one line to a timeline, stamped
// with the seconds since the start.
class PasteTimeline {
public:
    PasteTimeline() {
        QList<Snippet> snippets;
        for (const QString label : {"A", "B", "C", "D", "Z"}) {
            Snippet snippet = Snippet::makeNew();
            snippet.label = label;
            snippet.text = label.toLower();
            // Z gets an id as well, so a test can ask for a snippet that the library does not
            // hold.
            ids.insert(label, snippet.id);
            // Z is never in the library.
            if (label != QStringLiteral("Z"))
                snippets.append(snippet);
        }
        store.setSnippets(snippets);
        pasteboard.copyFromElsewhere({textItem(QStringLiteral("old"))});
        // Reports what the service does to the clipboard. Copies made with copyFromElsewhere do
        // not come through here, so copyElsewhere() logs its own line.
        pasteboard.onChange = [this](const QString& line) { note(line); };
        pasteboard.onTimePassed = [this](double seconds) { readTime += seconds; };

        environment.permission = [this] { return permitted; };
        // The attempt is logged before its outcome is known, so a refused keystroke also leaves a
        // "keystroke" line.
        environment.post = [this] {
            note(QStringLiteral("keystroke"));
            return posts;
        };
        environment.copyOnlyNotice = [this](const QString&) { note(QStringLiteral("copy-only notice")); };
        environment.failureNotice = [this](std::optional<Failure> failure) {
            note(QStringLiteral("failure notice: ") + failureName(failure));
        };
        // Asked for at the time of use, so a setup function can still change `values` after the
        // service was built.
        environment.values = [this] { return values; };
        environment.sound = [this] { note(QStringLiteral("sound")); };
        environment.bell = [this] { note(QStringLiteral("beep")); };
        // Reads take time on this clock without moving the scheduler.
        environment.clock = [this] { return scheduler.uptime() + readTime; };
        // Runs the real usage recorder and then logs what it stored, not the arguments it was
        // given. That is how a deletion or a new name between the press and the keystroke becomes
        // visible in the log.
        environment.use = [this, live = PasteService::usageRecorder(store, store.usage())](
                              const QUuid& id, const QString& name) {
            live(id, name);
            const UsageStore::Record record = store.usage().data().snippets.value(UsageStore::recordKey(id));
            note(QStringLiteral("use ") + record.name +
                 (record.deletedAt ? QStringLiteral(" (deleted)") : ""));
        };
        QObject::connect(&board, &StatusCenter::pasteErrorChanged, [this] {
            // The signal may come without a new text, and only real changes are logged. When two
            // requests in a row are refused for the same reason, the log has one error line but
            // two notices and two beeps.
            if (board.pasteError() == shownError)
                return;
            shownError = board.pasteError();
            note(QStringLiteral("error: ") + shownError.value_or(QStringLiteral("none")));
        });
    }

    // Counts scheduler time only. A clipboard read of 1.5 s moves the service's clock but not this
    // one, so the refusal that follows is still stamped 0.00.
    double elapsed() const { return scheduler.uptime() - start; }

    void note(const QString& line) {
        // Two decimals are enough to tell the steps apart and hide rounding in the sums of delays.
        log.push_back(QString::asprintf("%.2f ", elapsed()).toStdString() + line.toStdString());
    }

    void copyElsewhere(const QString& text) {
        pasteboard.copyFromElsewhere({textItem(text)});
        note(QStringLiteral("foreign copy: \"") + text + QLatin1Char('"'));
    }

    // Another program copies "newer" just before each of the next `count` reads.
    void copyDuringReads(int count) {
        // The counter lives in the callback itself and falls with each read; at zero the callback
        // stays in place but does nothing. One copy makes the service take its snapshot again, a
        // second one makes it give up.
        pasteboard.onRead = [this, remaining = count](qsizetype, const QString&) mutable {
            if (remaining == 0)
                return;
            --remaining;
            copyElsewhere(QStringLiteral("newer"));
        };
    }

    // Changes a copy of the list and hands it back whole, so the store sees one replacement.
    void replaceLibrary(const std::function<void(QList<Snippet>&)>& change) {
        QList<Snippet> snippets = store.snippets();
        change(snippets);
        store.setSnippets(snippets);
    }

    // The board and the stores keep their own time, which never moves.
    TestLibrary library;
    // Refers to the board inside `library`, which therefore has to be declared first.
    StatusCenter& board = library.board;
    SnippetStore& store = *library.store;
    ManualScheduler scheduler;
    RecordingPasteboard pasteboard;
    FakePasteEnvironment environment{scheduler};
    // Built from the members above, so it has to stay below them. The constructor body fills in
    // the environment's callbacks afterwards.
    PasteService service{pasteboard, scheduler, board, environment};
    // Times in the log are relative to this, whatever value the scheduler starts at.
    const double start = scheduler.uptime();

    QHash<QString, QUuid> ids;
    PreferenceValues values;
    bool permitted = true;
    bool posts = true;
    double readTime = 0;
    // The error last logged, kept to recognise signals that change nothing.
    std::optional<QString> shownError;
    std::vector<std::string> log;
};

// An action at a time in seconds since the start. The steps of a timeline have to be listed in the
// order of their times, because the scheduler is moved forward by the difference.
struct Step {
    double at;
    std::function<void(PasteTimeline&)> action;
};

// Looks the label up when the step runs. The step keeps the pointer and not a copy of the text, so
// the label has to outlive it, as a string literal does; the same goes for copyElsewhere below.
Step press(double at, const char* label) {
    return {at, [label](PasteTimeline& timeline) {
                timeline.service.pasteSnippet(timeline.ids.value(QString::fromLatin1(label)), timeline.store);
            }};
}

Step copyElsewhere(double at, const char* text) {
    return {at, [text](PasteTimeline& timeline) { timeline.copyElsewhere(QString::fromUtf8(text)); }};
}

// Ends the running paste and puts the clipboard back at once. With dropPending the waiting
// requests are forgotten; without it the next one starts at the same moment.
Step cancel(double at, bool dropPending) {
    return {at, [dropPending](PasteTimeline& timeline) { timeline.service.cancel(dropPending); }};
}

// The time chooses which write fails. After a press at 0 the snippet is already written, so a
// failure set at 0.1 hits the restore due at 0.40.
Step failNextWrites(double at, int count) {
    return {at, [count](PasteTimeline& timeline) { timeline.pasteboard.failNextWrites(count); }};
}

// One scenario: setup runs before the first step, `expected` is the complete log, and
// clipboardAfter describes what is left when everything has come to rest.
struct Timeline {
    const char* name;
    std::function<void(PasteTimeline&)> setup;
    std::vector<Step> steps;
    std::vector<std::string> expected;
    QString clipboardAfter;
    // Set only where the service must not read the clipboard's data; otherwise the count is not
    // checked.
    std::optional<int> dataReads = std::nullopt;
};

// Covers the queue, the restore and each way a paste can fail. One request runs while at most two
// wait, so a fourth press beeps. Waiting is limited too: after exactly 1.0 s a request still runs,
// after 1.05 s or 1.2 s it is dropped with a beep. A paste that fails early frees the queue right
// away: the press at 0.03 starts at 0.05, when the first paste finds the foreign copy and gives
// up.
TEST(PastePipeline, RunsEachTimelineAsPlanned) {
    // With default settings the keystroke comes 0.05 s after the write and the restore 0.35 s
    // after the keystroke, at 0.40. The next request starts in that same moment, so three presses
    // at 0 write at 0.00, 0.40 and 0.80. A stored delay of 0.75 is brought to 0.5 and restores at
    // 0.55, while an override of 0.95 is taken as it is and restores at 1.00. With restoring off
    // the next request still waits until 0.40.
    const std::vector<Timeline> timelines = {
        {"one paste puts the clipboard back after the delay",
         {},
         {press(0, "A")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "0.40 clipboard: \"old\""},
         "\"old\""},
        {"three quick presses run in turn and a fourth beeps",
         {},
         {press(0, "A"), press(0, "B"), press(0, "C"), press(0.1, "D")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "0.10 beep",
          "0.40 clipboard: \"old\"", "0.40 clipboard: \"b\" transient", "0.45 keystroke", "0.45 use B",
          "0.80 clipboard: \"old\"", "0.80 clipboard: \"c\" transient", "0.85 keystroke", "0.85 use C",
          "1.20 clipboard: \"old\""},
         "\"old\""},
        {"a request that waited exactly 1.0 s still runs",
         [](PasteTimeline& timeline) { timeline.service.restoreDelayOverride = 0.95; },
         {press(0, "A"), press(0, "B")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "1.00 clipboard: \"old\"",
          "1.00 clipboard: \"b\" transient", "1.05 keystroke", "1.05 use B", "2.00 clipboard: \"old\""},
         "\"old\""},
        {"a request that waited 1.2 s is dropped with a beep",
         [](PasteTimeline& timeline) { timeline.service.restoreDelayOverride = 1.15; },
         {press(0, "A"), press(0, "B")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "1.20 clipboard: \"old\"",
          "1.20 beep"},
         "\"old\""},
        {"with a delay of 1.0 s both waiting requests are stale, one beep each",
         [](PasteTimeline& timeline) { timeline.values.restoreDelay = 1.0; },
         {press(0, "A"), press(0, "B"), press(0, "C")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "1.05 clipboard: \"old\"",
          "1.05 beep", "1.05 beep"},
         "\"old\""},
        {"a stored delay is normalised, an override is not",
         [](PasteTimeline& timeline) { timeline.values.restoreDelay = 0.75; },
         {press(0, "A")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "0.55 clipboard: \"old\""},
         "\"old\""},
        {"with restoring off nothing is read or put back",
         [](PasteTimeline& timeline) { timeline.values.restoreClipboard = false; },
         {press(0, "A"), press(0, "B")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A",
          "0.40 clipboard: \"b\" transient", "0.45 keystroke", "0.45 use B"},
         "\"b\" transient",
         0},
        {"without permission to type the text is only copied and no use is counted",
         [](PasteTimeline& timeline) {
             // The old error is set first to show that a successful copy clears it. The second
             // copy adds no "error: none" line, since nothing is left to clear, and it still waits
             // until 0.40 although no keystroke was typed.
             timeline.permitted = false;
             timeline.board.setPasteError(QString::fromStdString(keystrokeMessage));
         },
         {press(0, "A"), press(0, "B")},
         {"0.00 error: " + keystrokeMessage, "0.00 clipboard: \"a\" auto-generated", "0.00 copy-only notice",
          "0.00 error: none", "0.40 clipboard: \"b\" auto-generated", "0.40 copy-only notice"},
         "\"b\" auto-generated",
         0},
        {"the clipboard changing once during the snapshot is read again",
         [](PasteTimeline& timeline) { timeline.copyDuringReads(1); },
         {press(0, "A")},
         {"0.00 foreign copy: \"newer\"", "0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A",
          "0.40 clipboard: \"newer\""},
         "\"newer\""},
        {"the clipboard changing twice refuses the paste",
         [](PasteTimeline& timeline) { timeline.copyDuringReads(2); },
         {press(0, "A")},
         {"0.00 foreign copy: \"newer\"", "0.00 foreign copy: \"newer\"", "0.00 error: " + changingMessage,
          "0.00 failure notice: changing", "0.00 beep"},
         "\"newer\""},
        {"a copy before the keystroke stops the paste quietly and stays",
         {},
         {press(0, "A"), copyElsewhere(0.02, "foreign"), press(0.03, "B")},
         {"0.00 clipboard: \"a\" transient", "0.02 foreign copy: \"foreign\"", "0.05 beep",
          "0.05 clipboard: \"b\" transient", "0.10 keystroke", "0.10 use B", "0.45 clipboard: \"foreign\""},
         "\"foreign\""},
        {"a copy after the keystroke is left alone by the restore",
         {},
         {press(0, "A"), copyElsewhere(0.2, "foreign")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A",
          "0.20 foreign copy: \"foreign\""},
         "\"foreign\""},
        {"a keystroke that cannot be made restores at once",
         [](PasteTimeline& timeline) { timeline.posts = false; },
         {press(0, "A")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 error: " + keystrokeMessage, "0.05 beep",
          "0.05 clipboard: \"old\""},
         "\"old\""},
        {"after a failed keystroke a failed restore adds no message of its own",
         [](PasteTimeline& timeline) { timeline.posts = false; },
         {press(0, "A"), failNextWrites(0.01, 1)},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 error: " + keystrokeMessage, "0.05 beep",
          "0.05 clipboard write failed", "0.05 clipboard: \"a\" transient"},
         "\"a\" transient"},
        {"a restore that cannot be written leaves the snippet and says so",
         {},
         {press(0, "A"), failNextWrites(0.1, 1)},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "0.40 clipboard write failed",
          "0.40 clipboard: \"a\" transient", "0.40 error: " + restoreMessage,
          "0.40 failure notice: not restored", "0.40 beep"},
         "\"a\" transient"},
        {"the paste sound follows the keystroke",
         [](PasteTimeline& timeline) { timeline.values.playSound = true; },
         {press(0, "A")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "0.05 sound",
          "0.40 clipboard: \"old\""},
         "\"old\""},
        {"an empty clipboard is left empty",
         [](PasteTimeline& timeline) { timeline.pasteboard.copyFromElsewhere({}); },
         {press(0, "A")},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "0.40 clipboard cleared"},
         ""},
        {"quitting while a restore waits puts the clipboard back and drops the queue",
         {},
         {press(0, "A"), press(0, "B"), press(0, "C"), cancel(0.2, true)},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "0.20 clipboard: \"old\""},
         "\"old\""},
        {"quitting before the keystroke types nothing later",
         {},
         {press(0, "A"), cancel(0.02, true)},
         {"0.00 clipboard: \"a\" transient", "0.02 clipboard: \"old\""},
         "\"old\""},
        {"cancelling without dropping runs the next request at once",
         {},
         {press(0, "A"), press(0, "B"), cancel(0.2, false)},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A", "0.20 clipboard: \"old\"",
          "0.20 clipboard: \"b\" transient", "0.25 keystroke", "0.25 use B", "0.60 clipboard: \"old\""},
         "\"old\""},
        {"a type whose data cannot be produced refuses each request",
         [](PasteTimeline& timeline) { timeline.pasteboard.makeUnreadable(0, Pasteboard::plainTextType); },
         {press(0, "A"), press(0, "B")},
         {"0.00 error: " + incompleteMessage, "0.00 failure notice: incomplete", "0.00 beep",
          "0.00 failure notice: incomplete", "0.00 beep"},
         "\"old\""},
        {"a clipboard over 32 MiB refuses the paste",
         [](PasteTimeline& timeline) {
             // The three bytes of "old" and sizeBudget - 2 more make sizeBudget + 1, one byte over
             // the limit.
             Pasteboard::Item item = textItem(QStringLiteral("old"));
             item.append(
                 {QStringLiteral("application/x-big"), QByteArray(PasteService::sizeBudget - 2, 'x')});
             timeline.pasteboard.copyFromElsewhere({item});
         },
         {press(0, "A")},
         {"0.00 error: " + tooLargeMessage, "0.00 failure notice: too large", "0.00 beep"},
         "\"old\" application/x-big"},
        {"a clipboard read longer than a second refuses the paste",
         [](PasteTimeline& timeline) { timeline.pasteboard.setReadDuration(Pasteboard::plainTextType, 1.5); },
         {press(0, "A")},
         {"0.00 error: " + tooSlowMessage, "0.00 failure notice: too slow", "0.00 beep"},
         "\"old\""},
        {"a snapshot taken again keeps its first start time",
         [](PasteTimeline& timeline) {
             // The first read ends at 0.6 s and is void because the clipboard changed. The second
             // would end at 1.2 s, which is too late as the second is counted from the first
             // attempt; a fresh start would have let it through.
             timeline.pasteboard.setReadDuration(Pasteboard::plainTextType, 0.6);
             timeline.copyDuringReads(1);
         },
         {press(0, "A")},
         {"0.00 foreign copy: \"newer\"", "0.00 error: " + tooSlowMessage, "0.00 failure notice: too slow",
          "0.00 beep"},
         "\"newer\""},
        {"a clipboard that cannot be written types nothing",
         [](PasteTimeline& timeline) { timeline.pasteboard.setWritesFail(true); },
         {press(0, "A")},
         {"0.00 clipboard write failed", "0.00 error: " + writeMessage, "0.00 beep"},
         "\"old\""},
        {"a write found not to have taken the clipboard types nothing, restores nothing and lets the next go",
         [](PasteTimeline& timeline) { timeline.pasteboard.loseNextWrites(1); },
         {press(0, "A"), press(0.01, "B")},
         {"0.00 clipboard write lost", "0.05 error: " + writeMessage, "0.05 beep",
          "0.05 clipboard: \"b\" transient", "0.10 keystroke", "0.10 use B", "0.10 error: none",
          "0.45 clipboard: \"old\""},
         "\"old\""},
        {"a copy that cannot be written is not announced as copied",
         [](PasteTimeline& timeline) {
             // The failed copy does not hold up the queue: the press at 0.01 is served at once and
             // not at 0.40, and its success clears the error left by the first.
             timeline.permitted = false;
             timeline.pasteboard.failNextWrites(1);
         },
         {press(0, "A"), press(0.01, "B")},
         {"0.00 clipboard write failed", "0.00 error: " + writeMessage, "0.00 beep",
          "0.01 clipboard: \"b\" auto-generated", "0.01 copy-only notice", "0.01 error: none"},
         "\"b\" auto-generated"},
        {"a snippet deleted before the keystroke is counted under its name as deleted",
         {},
         {press(0, "A"),
          {0.02,
           [](PasteTimeline& timeline) {
               // Removes A at 0.02, between the write and the keystroke. The text is still typed,
               // and the use is kept under the old name in a record marked as deleted.
               timeline.replaceLibrary([](QList<Snippet>& snippets) { snippets.removeFirst(); });
           }}},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use A (deleted)",
          "0.40 clipboard: \"old\""},
         "\"old\""},
        {"a snippet renamed before the keystroke is counted under its new name",
         {},
         {press(0, "A"),
          {0.02,
           [](PasteTimeline& timeline) {
               // The name is looked up at the keystroke and not at the press, so the empty label
               // is counted under the title given to unnamed snippets.
               timeline.replaceLibrary([](QList<Snippet>& snippets) { snippets[0].label.clear(); });
           }}},
         {"0.00 clipboard: \"a\" transient", "0.05 keystroke", "0.05 use Untitled snippet",
          "0.40 clipboard: \"old\""},
         "\"old\""},
        {"a snippet no longer in the library is ignored without a beep", {}, {press(0, "Z")}, {}, "\"old\""},
    };
    for (const Timeline& timeline : timelines) {
        SCOPED_TRACE(timeline.name);
        // Each timeline gets a fresh service, clipboard and library, so nothing carries over.
        PasteTimeline run;
        if (timeline.setup)
            timeline.setup(run);
        for (const Step& step : timeline.steps) {
            // Moves on by the difference: from a step at 0 to one at 0.1 this is 0.1 s, during
            // which the keystroke due at 0.05 is typed.
            run.scheduler.advance(step.at - run.elapsed());
            step.action(run);
        }
        // Goes far beyond the last expected line, so anything the service did too late or twice
        // would show up in the log.
        run.scheduler.advance(5.0);
        EXPECT_EQ(run.log, timeline.expected);
        EXPECT_EQ(RecordingPasteboard::describe(run.pasteboard.items()), timeline.clipboardAfter);
        if (timeline.dataReads) {
            // Checked after the clipboard was described above, which does not count as a read.
            EXPECT_EQ(run.pasteboard.dataReadCount(), *timeline.dataReads);
        }
        // Whatever the outcome, the service has to end idle: no paste running, no restore due, no
        // request waiting and no timer left behind.
        EXPECT_FALSE(run.service.inFlight());
        EXPECT_FALSE(run.service.hasPendingRestore());
        EXPECT_EQ(run.service.pendingCount(), 0);
        EXPECT_EQ(run.scheduler.pendingCount(), 0);
    }
}

// The two messages go at different times. The copy-only line disappears as soon as a paste starts,
// whereas an earlier error stays until the new paste has proved itself by typing its keystroke.
TEST(PastePipeline, StartingAPasteClearsTheCopyOnlyLineAndASuccessfulOneTheError) {
    PasteTimeline run;
    run.board.setCopyOnlyMessage(QStringLiteral("Copied to clipboard. Press Ctrl+V to paste."));
    run.board.setPasteError(QString::fromStdString(keystrokeMessage));
    run.service.pasteSnippet(run.ids.value(QStringLiteral("A")), run.store);
    EXPECT_EQ(run.board.copyOnlyMessage(), std::nullopt);
    EXPECT_TRUE(run.board.pasteError().has_value()) << "cleared only once the keystroke is typed";
    // Exactly as far as the keystroke; the restore is still to come and is not needed to clear the
    // error.
    run.scheduler.advance(PasteService::postDelay);
    EXPECT_EQ(run.board.pasteError(), std::nullopt);
}

TEST(PastePipeline, WritesTheSnippetWithItsMarkersForThisComputerOnly) {
    struct Case {
        const char* name;
        bool permitted;
        Pasteboard::Item markers;
    };
    const QByteArray source = Pasteboard::sourceIdentifier().toUtf8();
    const std::vector<Case> cases = {
        {"paste",
         true,
         {{Pasteboard::transientMarkerType, {}},
          {Pasteboard::sourceMarkerType, source},
          {Pasteboard::passwordManagerHintType, "secret"}}},
        {"copy only",
         false,
         {{Pasteboard::sourceMarkerType, source}, {Pasteboard::autoGeneratedMarkerType, {}}}},
    };
    // Pins the identifier to its literal value, because the cases above take it from the code
    // under test.
    EXPECT_EQ(Pasteboard::sourceIdentifier(), QStringLiteral("org.keyquill.Keyquill"));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PasteTimeline run;
        run.permitted = test.permitted;
        run.service.paste(QStringLiteral("Grüße ✓"));
        Pasteboard::Item expected{{Pasteboard::plainTextType, QStringLiteral("Grüße ✓").toUtf8()},
                                  {Pasteboard::utf8StringType, QStringLiteral("Grüße ✓").toUtf8()}};
        expected.append(test.markers);
        // No time has been advanced: the snippet is written inside paste() itself, and the
        // keystroke and the restore are still ahead.
        ASSERT_EQ(run.pasteboard.items().size(), 1);
        EXPECT_EQ(run.pasteboard.items().first(), expected);
        EXPECT_TRUE(run.pasteboard.lastWriteWasCurrentHostOnly());
    }
}

// The callback must come after the keystroke, without further delay, and must not come again with
// the restore.
TEST(PastePipeline, OnPostedRunsOnceRightAfterTheKeystroke) {
    PasteTimeline run;
    int posted = 0;
    // Replaces the logging callback. At the moment of the keystroke the count still has to be
    // zero, which proves the order of the two.
    run.environment.post = [&] {
        EXPECT_EQ(posted, 0);
        return true;
    };
    run.service.paste(QStringLiteral("x"), [&] { ++posted; });
    // Stops just short of the 0.05 s post delay; the next 0.01 s reaches it.
    run.scheduler.advance(0.04);
    EXPECT_EQ(posted, 0);
    run.scheduler.advance(0.01);
    EXPECT_EQ(posted, 1);
    // Runs through the restore and beyond, where a second call would be counted.
    run.scheduler.advance(5.0);
    EXPECT_EQ(posted, 1);
}

} // namespace
