/*
 * Tests the rules the history store applies in memory: deleting and clearing with undo, the cap of
 * five versions, baselines, pending deletions, labels and statistics. HistoryBench gives a test
 * its own store and counts change callbacks. Test data goes in through setData(), which raises no
 * callback and does not make the store dirty, so what is counted afterwards comes from the
 * operation under test. Many tests run a table of cases with a new bench per case, and compare the
 * stored data directly, since versions() hides the history of a snippet marked for purge.
 */
#include "library/VersionStore.h"
#include "platform/UndoManager.h"
#include "tests/library/StoreTestFolder.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace {
using Kind = VersionStore::Kind;
using Version = VersionStore::Version;
using History = VersionStore::History;

const QUuid idA(QStringLiteral("11111111-1111-1111-1111-111111111111"));
const QUuid idB(QStringLiteral("22222222-2222-2222-2222-222222222222"));
const QUuid idC(QStringLiteral("33333333-3333-3333-3333-333333333333"));
// As nextNumber this means that the numbers are used up: giving it out would leave no larger value
// for the counter.
constexpr qint64 largestNumber = std::numeric_limits<qint64>::max();

// Everything but the kind follows from the number: version(3) has the date 700000003.25 and the
// text "text 3". A test can therefore build an expected version again and compare it field by
// field.
Version version(qint64 number, Kind kind = Kind::saved) {
    return Version{number, 700000000.25 + double(number), QStringLiteral("text %1").arg(number), kind, {}};
}

Snippet snippet(const QUuid& id) {
    Snippet made = Snippet::makeNew();
    made.id = id;
    return made;
}

QList<qint64> numbersOf(const QList<Version>& versions) {
    QList<qint64> numbers;
    for (const Version& each : versions)
        numbers.append(each.number);
    return numbers;
}

// A store with a folder of its own that counts its change callbacks. With `readOnly`, the history file
// could not be read, so the store is not writable.
class HistoryBench {
public:
    // The fault covers the construction alone: it makes reading the file fail, then is cleared so
    // that later file calls work, while the store stays read-only. The callback is set last, so
    // loading is not counted. It holds `this`, so a bench has to stay where it was built.
    explicit HistoryBench(bool readOnly = false) {
        if (readOnly) {
            f.write("versions.json", "{}");
            f.files.fail(FailingFileOperations::Operation::ReadFile, EACCES);
        }
        store =
            std::make_unique<VersionStore>(f.pathOf("versions.json"), f.scheduler, f.statusCenter, f.files);
        f.files.clearFailures();
        store->setOnChange([this] { ++changes; });
    }

    void give(const QUuid& id, const QList<Version>& versions, qint64 nextNumber, bool baselineTaken = true) {
        VersionStore::File file = store->data();
        file.snippets[VersionStore::historyKey(id)] = History{baselineTaken, nextNumber, versions};
        store->setData(file);
    }

    // Puts the mark straight into the data. markPendingPurge() would count as a change and ask for
    // the backups to be scrubbed, and it does nothing on a read-only store.
    void markPending(const QUuid& id) {
        VersionStore::File file = store->data();
        file.pendingPurge.insert(id);
        store->setData(file);
    }

    // What the editor's Save Version and restore do: a new version, the oldest dropped beyond five, no undo.
    Version saveVersion(const QUuid& id, Kind kind = Kind::saved) {
        VersionStore::File file = store->data();
        History& history = file.snippets[VersionStore::historyKey(id)];
        // The model lends its date and text; appendVersion() takes the number from nextNumber
        // itself, advances the counter and applies the cap. `history` refers into `file`, so the
        // change is in place before setData() hands the file over.
        const Version model = version(history.nextNumber, kind);
        const Version saved = history.appendVersion(model.date, model.text, kind);
        store->setData(file);
        store->markChanged();
        return saved;
    }

    // Reads the stored data and not versions(), so a pending history still shows. An id with no
    // entry gives an empty list.
    QList<qint64> numbers(const QUuid& id) const {
        return numbersOf(store->data().snippets.value(VersionStore::historyKey(id)).versions);
    }

    StoreTestFolder f;
    std::unique_ptr<VersionStore> store;
    int changes = 0;
};

// Runs short scripts of edits and checks the history after each step. Saving a version registers
// no undo step, so an undo after a save still reverses the deletion and has to merge the versions
// put back with those saved since. When that gives more than five, some have to go, and redo
// brings them back.
TEST(VersionUndoTest, DeletionsAndClearingUndoAndRedoWithTheCapOfFive) {
    enum class Action { DeleteVersion, DeleteOlder, Clear, Save, SaveBeforeRestore, Undo, Redo };
    struct Step {
        Action action;
        // Read by the two delete actions alone; the other steps carry 0. For DeleteOlder it is the
        // oldest number that stays.
        qint64 number;
        QList<qint64> expected;
    };
    struct Scenario {
        const char* name;
        // One letter a version, numbered from `firstNumber`: s saved, b baseline.
        const char* kinds;
        qint64 firstNumber;
        const char* actionName;
        std::vector<Step> steps;
    };
    // When an undo goes over five, the versions it puts back are kept. Of the rest, baseline and
    // automatic versions go first, then the oldest saved ones. In the last scenario 1 and 2 return
    // to 3, 4, 5, 6 and 7, which makes seven: 6 was made before a restore and goes first, then 3
    // as the oldest saved, leaving 1, 2, 4, 5, 7. Clearing 1 to 3 and saving 4 to 7 also makes
    // seven on undo, and there 4 and 5 go.
    const std::vector<Scenario> scenarios = {
        {"deleting one version",
         "sssss",
         1,
         "Delete Version",
         {{Action::DeleteVersion, 3, {1, 2, 4, 5}},
          {Action::Undo, 0, {1, 2, 3, 4, 5}},
          {Action::Redo, 0, {1, 2, 4, 5}},
          {Action::Undo, 0, {1, 2, 3, 4, 5}}}},
        {"deleting older versions",
         "sssss",
         1,
         "Delete Older Versions",
         {{Action::DeleteOlder, 4, {4, 5}}, {Action::Undo, 0, {1, 2, 3, 4, 5}}, {Action::Redo, 0, {4, 5}}}},
        {"clearing, then saving two",
         "sss",
         1,
         "Clear History",
         {{Action::Clear, 0, {}},
          {Action::Save, 0, {4}},
          {Action::Save, 0, {4, 5}},
          {Action::Undo, 0, {1, 2, 3, 4, 5}},
          {Action::Redo, 0, {4, 5}}}},
        {"clearing five, then saving four",
         "sssss",
         2,
         "Clear History",
         {{Action::Clear, 0, {}},
          {Action::Save, 0, {7}},
          {Action::Save, 0, {7, 8}},
          {Action::Save, 0, {7, 8, 9}},
          {Action::Save, 0, {7, 8, 9, 10}},
          {Action::Undo, 0, {2, 3, 4, 5, 6}},
          {Action::Redo, 0, {7, 8, 9, 10}},
          {Action::Undo, 0, {2, 3, 4, 5, 6}}}},
        {"the oldest saved versions not put back go first",
         "sss",
         1,
         "Clear History",
         {{Action::Clear, 0, {}},
          {Action::Save, 0, {4}},
          {Action::Save, 0, {4, 5}},
          {Action::Save, 0, {4, 5, 6}},
          {Action::Save, 0, {4, 5, 6, 7}},
          {Action::Undo, 0, {1, 2, 3, 6, 7}},
          {Action::Redo, 0, {4, 5, 6, 7}}}},
        {"a baseline goes before saved versions",
         "bssss",
         1,
         "Delete Version",
         {{Action::DeleteVersion, 2, {1, 3, 4, 5}},
          {Action::Save, 0, {1, 3, 4, 5, 6}},
          {Action::Undo, 0, {2, 3, 4, 5, 6}},
          {Action::Redo, 0, {1, 3, 4, 5, 6}}}},
        {"an automatic version goes before older saved ones",
         "sssss",
         1,
         "Delete Older Versions",
         {{Action::DeleteOlder, 3, {3, 4, 5}},
          {Action::SaveBeforeRestore, 0, {3, 4, 5, 6}},
          {Action::Save, 0, {3, 4, 5, 6, 7}},
          {Action::Undo, 0, {1, 2, 4, 5, 7}},
          {Action::Redo, 0, {3, 4, 5, 6, 7}}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        HistoryBench bench;
        UndoManager undoManager;
        const QString actionName = QLatin1String(scenario.actionName);
        // Every version ever made, so that one put back can be checked field by field.
        std::map<qint64, Version> made;
        QList<Version> initial;
        for (qint64 index = 0; scenario.kinds[index] != '\0'; ++index) {
            const char letter = scenario.kinds[index];
            const Kind kind = letter == 'b'   ? Kind::baseline
                              : letter == 'r' ? Kind::beforeRestore
                                              : Kind::saved;
            initial.append(version(scenario.firstNumber + index, kind));
            made[initial.last().number] = initial.last();
        }
        bench.give(idA, initial, initial.last().number + 1);

        for (size_t index = 0; index < scenario.steps.size(); ++index) {
            const Step& step = scenario.steps[index];
            SCOPED_TRACE(testing::Message() << "step " << index + 1);
            const int changesBefore = bench.changes;
            switch (step.action) {
            case Action::DeleteVersion:
                bench.store->deleteVersion(idA, actionName, &undoManager, step.number);
                break;
            case Action::DeleteOlder:
                bench.store->deleteOlderVersions(idA, actionName, &undoManager, step.number);
                break;
            case Action::Clear:
                bench.store->clearHistory(idA, actionName, &undoManager);
                break;
            case Action::Save:
            case Action::SaveBeforeRestore: {
                const Version saved =
                    bench.saveVersion(idA, step.action == Action::Save ? Kind::saved : Kind::beforeRestore);
                made[saved.number] = saved;
                break;
            }
            case Action::Undo:
                undoManager.undo();
                break;
            case Action::Redo:
                undoManager.redo();
                break;
            }
            EXPECT_EQ(bench.numbers(idA), step.expected);
            EXPECT_GT(bench.changes, changesBefore);
            EXPECT_TRUE(bench.store->dirty());
            const History history = bench.store->data().snippets.value(VersionStore::historyKey(idA));
            for (const Version& present : history.versions)
                EXPECT_EQ(present, made[present.number]) << "version " << present.number;
            // The counter does not fall on undo. After clearing 1 to 3, saving 4 and 5 and
            // undoing, it is still 6, so no number is given out twice.
            EXPECT_EQ(history.nextNumber, made.rbegin()->first + 1);
            EXPECT_TRUE(undoManager.canUndo() || undoManager.canRedo());
            if (undoManager.canUndo()) {
                EXPECT_EQ(undoManager.undoActionName(), actionName);
            }
            if (undoManager.canRedo()) {
                EXPECT_EQ(undoManager.redoActionName(), actionName);
            }
        }
    }
}

TEST(VersionUndoTest, PuttingBackMoreThanFiveKeepsTheNewestOfThem) {
    HistoryBench bench;
    const QList<Version> six = {version(1), version(2), version(3), version(4), version(5), version(6)};

    // The second argument lists the versions to take away and the third those to put back; here
    // nothing is taken away. All six are versions put back, so none has precedence and the oldest,
    // 1, is dropped. The id needs no history beforehand.
    bench.store->undoHistoryChange(idA, {}, six, QStringLiteral("Import"), nullptr);

    EXPECT_EQ(bench.numbers(idA), QList<qint64>({2, 3, 4, 5, 6}));
    EXPECT_EQ(bench.changes, 1);
}

TEST(VersionUndoTest, WithoutAnUndoManagerTheChangeHasNoUndoStep) {
    HistoryBench bench;
    bench.give(idA, {version(1), version(2), version(3)}, 4);
    bench.give(idB, {version(1), version(2)}, 3);

    // The two calls on A build on each other: removing 2 leaves 1 and 3, then dropping what is
    // older than 3 leaves 3. The callback still runs once per call without an undo manager.
    bench.store->deleteVersion(idA, QStringLiteral("Delete Version"), nullptr, 2);
    bench.store->deleteOlderVersions(idA, QStringLiteral("Delete Older Versions"), nullptr, 3);
    bench.store->clearHistory(idB, QStringLiteral("Clear History"), nullptr);

    EXPECT_EQ(bench.numbers(idA), QList<qint64>({3}));
    EXPECT_EQ(bench.numbers(idB), QList<qint64>());
    EXPECT_EQ(bench.changes, 3);
}

// An operation without effect has to be silent: no callback, no dirty flag, no undo step.
// Otherwise the user would get an undo step that does nothing, and a read-only store could end up
// with unsaved changes.
TEST(VersionOperationsTest, OperationsWithNothingToDoOrOnAReadOnlyStoreChangeNothing) {
    struct Case {
        const char* name;
        bool readOnly;
        std::function<void(HistoryBench&)> prepare;
        std::function<void(VersionStore&, UndoManager&)> operation;
    };
    // baselineTaken is false so that marking the baseline would have something to do on a writable
    // store; otherwise the read-only case would pass for the wrong reason.
    const auto withHistory = [](HistoryBench& bench) {
        bench.give(idA, {version(2), version(3, Kind::baseline)}, 4, false);
    };
    const auto pendingA = [&](HistoryBench& bench) {
        withHistory(bench);
        bench.markPending(idA);
    };
    const auto deleteVersion = [](VersionStore& store, UndoManager& undo) {
        store.deleteVersion(idA, QStringLiteral("Delete Version"), &undo, 2);
    };
    const auto deleteOlder = [](VersionStore& store, UndoManager& undo) {
        store.deleteOlderVersions(idA, QStringLiteral("Delete Older Versions"), &undo, 3);
    };
    const auto clear = [](VersionStore& store, UndoManager& undo) {
        store.clearHistory(idA, QStringLiteral("Clear History"), &undo);
    };
    // The cases on a writable store do nothing for reasons in the data, such as 2 being the oldest
    // number already, so that nothing is older. The read-only ones use data on which the same call
    // would act if the store were writable.
    const std::vector<Case> cases = {
        {"deleting a number that is not there", false, withHistory,
         [](VersionStore& store, UndoManager& undo) {
             store.deleteVersion(idA, "Delete Version", &undo, 9);
         }},
        {"deleting older than the oldest", false, withHistory,
         [](VersionStore& store, UndoManager& undo) {
             store.deleteOlderVersions(idA, "Delete Older Versions", &undo, 2);
         }},
        {"deleting without a history", false, {}, deleteVersion},
        {"clearing without a history", false, {}, clear},
        {"clearing an empty history", false, [](HistoryBench& bench) { bench.give(idA, {}, 4); }, clear},
        {"deleting while pending", false, pendingA, deleteVersion},
        {"deleting older while pending", false, pendingA, deleteOlder},
        {"clearing while pending", false, pendingA, clear},
        {"a baseline once taken", false,
         [](HistoryBench& bench) { bench.give(idA, {version(1, Kind::baseline)}, 2, true); },
         [](VersionStore& store, UndoManager&) { store.takeBaseline(idA, QStringLiteral("changed")); }},
        {"marking a baseline taken twice", false, [](HistoryBench& bench) { bench.give(idA, {}, 1, true); },
         [](VersionStore& store, UndoManager&) { store.markBaselineTaken(idA); }},
        {"finishing with nothing pending", false, withHistory,
         [](VersionStore& store, UndoManager&) { store.finishPurge({}); }},
        {"read-only: deleting", true, withHistory, deleteVersion},
        {"read-only: deleting older", true, withHistory, deleteOlder},
        {"read-only: clearing", true, withHistory, clear},
        {"read-only: clearing all", true, withHistory,
         [](VersionStore& store, UndoManager& undo) { store.clearAll({&undo}); }},
        {"read-only: baseline",
         true,
         {},
         [](VersionStore& store, UndoManager&) { store.takeBaseline(idA, QStringLiteral("saved")); }},
        {"read-only: marking a baseline taken", true, withHistory,
         [](VersionStore& store, UndoManager&) { store.markBaselineTaken(idA); }},
        {"read-only: marking for purge", true, withHistory,
         [](VersionStore& store, UndoManager&) { store.markPendingPurge(idA); }},
        {"read-only: a snippet leaving the list", true, pendingA,
         [](VersionStore& store, UndoManager&) { store.reconcile({snippet(idB)}, {}); }},
        {"read-only: finishing a purge", true, pendingA,
         [](VersionStore& store, UndoManager&) { store.finishPurge({}); }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HistoryBench bench(testCase.readOnly);
        ASSERT_EQ(bench.store->writable(), !testCase.readOnly);
        if (testCase.prepare)
            testCase.prepare(bench);
        const VersionStore::File before = bench.store->data();
        UndoManager undoManager;

        testCase.operation(*bench.store, undoManager);

        EXPECT_EQ(bench.store->data(), before);
        EXPECT_EQ(bench.changes, 0);
        EXPECT_FALSE(bench.store->dirty());
        EXPECT_FALSE(undoManager.canUndo());
        EXPECT_EQ(bench.store->clearGeneration(), 0);
        EXPECT_TRUE(bench.store->completedPurge().isEmpty());
    }
}

// The editing calls are refused on a read-only store, but these two act on it and report a change.
// A caller that must not alter such a store has to check writable() itself.
TEST(VersionOperationsTest, UndoStepsAndReplacedHistoriesDoNotAskWhetherTheStoreIsWritable) {
    HistoryBench bench(true);
    bench.give(idA, {version(1)}, 2);
    bench.give(idB, {version(4)}, 5);

    bench.store->undoHistoryChange(idA, {version(1)}, {version(3)}, QStringLiteral("Restore"), nullptr);
    EXPECT_EQ(bench.numbers(idA), QList<qint64>({3}));

    const History imported{true, 9, {version(8, Kind::imported)}};
    // The ids name the histories to replace and the map gives the new ones. B is named but has no
    // entry in the map, so its history is removed, not left as it was.
    bench.store->replaceHistories({idA, idB}, {{VersionStore::historyKey(idA), imported}});
    EXPECT_EQ(bench.store->data().snippets.value(VersionStore::historyKey(idA)), imported);
    EXPECT_FALSE(bench.store->data().snippets.contains(VersionStore::historyKey(idB)));
    EXPECT_EQ(bench.changes, 2);

    // A replacement of nothing still counts as a change to be saved.
    bench.store->replaceHistories({}, {});
    EXPECT_EQ(bench.changes, 3);
}

// A pending snippet counts as gone for reading, adding and the statistics, although its two
// versions are still stored.
TEST(VersionOperationsTest, PendingSnippetsShowNoVersionsAndTakeNone) {
    HistoryBench bench;
    bench.give(idA, {version(1), version(2)}, 3);
    bench.markPending(idA);

    EXPECT_TRUE(bench.store->versions(idA).isEmpty());
    EXPECT_FALSE(bench.store->canAddVersion(idA, QStringLiteral("anything")));
    EXPECT_EQ(bench.store->statisticsText(),
              QStringLiteral("0 versions across 0 snippets. Each snippet keeps its last 5."));
    // The history itself waits, untouched, in case the snippet comes back.
    EXPECT_EQ(bench.numbers(idA), QList<qint64>({1, 2}));
}

// A baseline is tried once per snippet, and the attempt counts even when no version can be added.
// With the numbers used up or the snippet pending, baselineTaken is still set and reported as one
// change, so a later edit does not try again.
TEST(VersionOperationsTest, BaselineRecordsTheSavedTextBeforeTheFirstEditOnly) {
    struct Case {
        const char* name;
        std::function<void(HistoryBench&)> prepare;
        QList<qint64> expectedNumbers;
        qint64 expectedNextNumber;
    };
    // With 3 to 7 the history is full: the baseline becomes 8, version 3 is dropped and the
    // counter moves to 9. At the largest number the versions and the counter stay as they are.
    const std::vector<Case> cases = {
        {"no history yet", {}, {1}, 2},
        {"versions 3 to 7",
         [](HistoryBench& bench) {
             bench.give(idA, {version(3), version(4), version(5), version(6), version(7)}, 8, false);
         },
         {4, 5, 6, 7, 8},
         9},
        {"no number left",
         [](HistoryBench& bench) { bench.give(idA, {version(5)}, largestNumber, false); },
         {5},
         largestNumber},
        {"pending purge",
         [](HistoryBench& bench) {
             bench.give(idA, {}, 1, false);
             bench.markPending(idA);
         },
         {},
         1},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HistoryBench bench;
        if (testCase.prepare)
            testCase.prepare(bench);
        bench.f.scheduler.setWallTime(812345678.875);

        bench.store->takeBaseline(idA, QStringLiteral("saved text"));

        const History history = bench.store->data().snippets.value(VersionStore::historyKey(idA));
        EXPECT_TRUE(history.baselineTaken);
        EXPECT_EQ(numbersOf(history.versions), testCase.expectedNumbers);
        EXPECT_EQ(history.nextNumber, testCase.expectedNextNumber);
        EXPECT_EQ(bench.changes, 1);
        // A recorded baseline took the number just below the new counter, 8 when the counter is 9.
        // In the last two cases that number is not in the list, so the check of the contents is
        // passed over.
        const qint64 newNumber = testCase.expectedNextNumber - 1;
        if (testCase.expectedNumbers.contains(newNumber) && testCase.expectedNextNumber != largestNumber) {
            const Version expected{
                newNumber, 812345678.875, QStringLiteral("saved text"), Kind::baseline, {}};
            EXPECT_EQ(history.versions.last(), expected);
        }

        // Later edits record nothing.
        bench.store->takeBaseline(idA, QStringLiteral("edited text"));
        EXPECT_EQ(bench.store->data().snippets.value(VersionStore::historyKey(idA)), history);
        EXPECT_EQ(bench.changes, 1);
    }
}

// An unknown id gets an empty history that starts at number 1. For a known one the flag alone
// changes, which rules out a later baseline without recording a text.
TEST(VersionOperationsTest, MarkingTheBaselineTakenKeepsNumbersAndVersions) {
    HistoryBench bench;
    bench.give(idB, {version(2)}, 3, false);

    bench.store->markBaselineTaken(idA);
    bench.store->markBaselineTaken(idB);

    EXPECT_EQ(bench.store->data().snippets.value(VersionStore::historyKey(idA)), (History{true, 1, {}}));
    EXPECT_EQ(bench.store->data().snippets.value(VersionStore::historyKey(idB)),
              (History{true, 3, {version(2)}}));
    EXPECT_EQ(bench.changes, 2);
}

// The text is compared with the newest version alone, so going back to an older text may be saved
// again. The way an accent is encoded makes no difference: é as one character and e followed by
// U+0301 count as the same text.
TEST(VersionOperationsTest, AVersionMayBeAddedOnlyWhenItsTextDiffersFromTheNewest) {
    struct Case {
        const char* name;
        QList<Version> versions;
        qint64 nextNumber;
        QString text;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"no versions", {}, 4, QStringLiteral("text 2"), true},
        {"the newest version's text", {version(1), version(2)}, 3, QStringLiteral("text 2"), false},
        {"an older version's text", {version(1), version(2)}, 3, QStringLiteral("text 1"), true},
        {"another text", {version(1), version(2)}, 3, QStringLiteral("new"), true},
        {"the newest text in another normal form",
         {Version{1, 0, QStringLiteral("caf\u00e9"), Kind::saved, {}}},
         2,
         QStringLiteral("cafe\u0301"),
         false},
        {"no number left", {}, largestNumber, QStringLiteral("new"), false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HistoryBench bench;
        bench.give(idA, testCase.versions, testCase.nextNumber);
        EXPECT_EQ(bench.store->canAddVersion(idA, testCase.text), testCase.expected);
    }
    HistoryBench withoutEntry;
    EXPECT_TRUE(withoutEntry.store->canAddVersion(idA, QStringLiteral("first")));
    HistoryBench readOnly(true);
    EXPECT_FALSE(readOnly.store->canAddVersion(idA, QStringLiteral("first")));
}

// A plain saved version has no label, and an imported one falls back to a general wording when its
// source is not known. The raw value must convert back to the same kind, or a kind would not
// survive being stored as text.
TEST(VersionOperationsTest, EveryKindHasItsLabel) {
    struct Case {
        Kind kind;
        std::optional<QString> source;
        std::optional<QString> label;
    };
    const std::vector<Case> cases = {
        {Kind::saved, {}, {}},
        {Kind::baseline, {}, QStringLiteral("Saved automatically before your first edit")},
        {Kind::beforeRestore, {}, QStringLiteral("Saved automatically before restoring")},
        {Kind::unsavedBeforeRestore,
         {},
         QStringLiteral("Unsaved changes, saved automatically before restoring")},
        {Kind::beforeImport, {}, QStringLiteral("Saved automatically before import")},
        {Kind::imported, QStringLiteral("Work snippets.json"),
         QStringLiteral("Imported from Work snippets.json")},
        {Kind::imported, {}, QStringLiteral("Imported from file")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(VersionStore::rawValue(testCase.kind).toStdString());
        const Version labelled{1, 0, QStringLiteral("text"), testCase.kind, testCase.source};
        EXPECT_EQ(labelled.label(), testCase.label);
        EXPECT_EQ(VersionStore::kindFromRawValue(VersionStore::rawValue(testCase.kind)), testCase.kind);
    }
}

TEST(VersionOperationsTest, StatisticsCountLiveVersionsAndTheSnippetsThatHaveAny) {
    struct Case {
        const char* name;
        std::function<void(HistoryBench&)> prepare;
        const char* expected;
    };
    const auto putUnder = [](HistoryBench& bench, const QString& key, const QList<Version>& versions) {
        VersionStore::File file = bench.store->data();
        file.snippets[key] = History{true, 10, versions};
        bench.store->setData(file);
    };
    // A snippet counts while it has live versions. In the last case A is pending, B is empty and
    // one key is no UUID, so just the two versions under C remain. The singular is chosen
    // separately for versions and snippets, as "2 versions across 1 snippet" shows.
    const std::vector<Case> cases = {
        {"no history", {}, "0 versions across 0 snippets. Each snippet keeps its last 5."},
        {"one version", [](HistoryBench& bench) { bench.give(idA, {version(1)}, 2); },
         "1 version across 1 snippet. Each snippet keeps its last 5."},
        {"three snippets",
         [](HistoryBench& bench) {
             bench.give(idA, {version(1), version(2), version(3)}, 4);
             bench.give(idB, {version(1), version(2)}, 3);
             bench.give(idC, {version(1), version(2)}, 3);
         },
         "7 versions across 3 snippets. Each snippet keeps its last 5."},
        {"pending, emptied, odd and lower-case keys",
         [&](HistoryBench& bench) {
             bench.give(idA, {version(1), version(2)}, 3);
             bench.markPending(idA);
             bench.give(idB, {}, 3);
             putUnder(bench, QStringLiteral("not a uuid"), {version(1)});
             putUnder(bench, VersionStore::historyKey(idC).toLower(), {version(1), version(2)});
         },
         "2 versions across 1 snippet. Each snippet keeps its last 5."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HistoryBench bench;
        if (testCase.prepare)
            testCase.prepare(bench);
        EXPECT_EQ(bench.store->statisticsText(), QLatin1String(testCase.expected));
    }
}

// Clearing everything is final, unlike clearHistory(): it leaves no undo step, and earlier steps
// made by the store are removed so that they cannot bring texts back. The counters, the baseline
// flags and the pending marks stay.
TEST(VersionOperationsTest, ClearingAllEmptiesEveryHistoryDropsItsUndoStepsAndScrubsTheBackup) {
    HistoryBench bench;
    // Written after the store was opened, so it is not loaded. It gives the save an old file,
    // which an ordinary first save would copy to the backup.
    bench.f.write("versions.json", "old content");
    bench.give(idA, {version(1), version(2)}, 3);
    bench.give(idB, {version(6)}, 7, false);
    bench.markPending(idB);
    UndoManager windowUndo;
    UndoManager settingsUndo;
    bench.store->deleteVersion(idA, QStringLiteral("Delete Version"), &windowUndo, 1);
    bench.store->clearHistory(idA, QStringLiteral("Clear History"), &settingsUndo);
    int otherStepRuns = 0;
    // This step has a target of its own and is the newest on the stack. It must survive
    // clearAll(), which shows that the store removes its own steps and does not empty the whole
    // stack.
    windowUndo.registerUndo(&otherStepRuns, [&] { ++otherStepRuns; });
    const int changesBefore = bench.changes;

    bench.store->clearAll({&windowUndo, nullptr, &settingsUndo});

    EXPECT_EQ(bench.store->clearGeneration(), 1);
    EXPECT_EQ(bench.store->data().snippets.value(VersionStore::historyKey(idA)), (History{true, 3, {}}));
    EXPECT_EQ(bench.store->data().snippets.value(VersionStore::historyKey(idB)), (History{false, 7, {}}));
    EXPECT_EQ(bench.store->data().pendingPurge, QSet<QUuid>({idB}));
    EXPECT_TRUE(bench.store->scrubBackups());
    EXPECT_EQ(bench.changes, changesBefore + 1);
    EXPECT_FALSE(settingsUndo.canUndo());
    windowUndo.undo();
    EXPECT_EQ(otherStepRuns, 1);
    EXPECT_FALSE(windowUndo.canUndo());
    EXPECT_TRUE(bench.numbers(idA).isEmpty());

    bench.store->save(bench.f.pathOf("snippets.json"));
    EXPECT_FALSE(bench.store->scrubBackups());
    EXPECT_EQ(bench.f.read("versions.json.bak"), bench.f.read("versions.json"));
    // The member name of a version's text contains "text" as well, so its absence shows that no
    // version at all is left in the backup.
    EXPECT_FALSE(bench.f.read("versions.json.bak").contains("text"));

    // The generation rises even when there is nothing left to clear, so it counts the clearings
    // and not the removed versions.
    bench.store->clearAll({});
    EXPECT_EQ(bench.store->clearGeneration(), 2);
}

// reconcile() compares two lists by id and adds no marks itself: B leaving unmarked stays
// unmarked, yet counts as a change, while B returning loses its mark. The stored history is the
// same afterwards in each case, since emptying it is left to finishPurge().
TEST(VersionOperationsTest, SnippetsLeavingOrReturningUpdateThePendingMarks) {
    struct Case {
        const char* name;
        QSet<QUuid> pending;
        QList<Snippet> oldList;
        QList<Snippet> newList;
        QSet<QUuid> expectedPending;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"a marked snippet leaves", {idB}, {snippet(idA), snippet(idB)}, {snippet(idA)}, {idB}, true},
        {"an unmarked snippet leaves", {}, {snippet(idA), snippet(idB)}, {snippet(idA)}, {}, true},
        {"a marked snippet returns", {idB}, {snippet(idA)}, {snippet(idA), snippet(idB)}, {}, true},
        {"a label changes", {}, {snippet(idA)}, {snippet(idA)}, {}, false},
        {"a marked snippet stays away", {idB}, {snippet(idA)}, {snippet(idA), snippet(idC)}, {idB}, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        HistoryBench bench;
        bench.give(idB, {version(1)}, 2);
        for (const QUuid& id : testCase.pending)
            bench.markPending(id);

        bench.store->reconcile(testCase.oldList, testCase.newList);

        EXPECT_EQ(bench.store->data().pendingPurge, testCase.expectedPending);
        EXPECT_EQ(bench.changes, testCase.changed ? 1 : 0);
        EXPECT_EQ(bench.numbers(idB), QList<qint64>({1}));
    }
}

// An id whose purge is finished but not yet saved can be marked again. It then has to leave
// completedPurge(), or A would count as finished and pending at once.
TEST(VersionOperationsTest, MarkingForPurgeHidesTheHistoryAndUndoesAnEarlierCompletion) {
    HistoryBench bench;
    bench.give(idA, {version(1)}, 2);
    bench.markPending(idA);
    bench.store->finishPurge({idA});
    ASSERT_EQ(bench.store->completedPurge(), QSet<QUuid>({idA}));

    bench.store->markPendingPurge(idA);

    EXPECT_TRUE(bench.store->completedPurge().isEmpty());
    EXPECT_EQ(bench.store->data().pendingPurge, QSet<QUuid>({idA}));
    // The backup has to carry the new mark too, or a recovery from it would show the history of a
    // deleted snippet.
    EXPECT_TRUE(bench.store->scrubBackups());
    EXPECT_EQ(bench.changes, 2);
}

} // namespace
