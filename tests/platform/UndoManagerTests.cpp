/*
 * Exercises the undo manager through a small ledger whose changes register their own inverses. A
 * table of scripts covers grouping, naming, redo and removal by comparing the total, the order of
 * the steps run and the state of both stacks. Separate tests cover signals, open groups, steps
 * that try to close a group and targets that are destroyed.
 */
#include "platform/UndoManager.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Only the addresses of these two matter: they tell one target's steps from the other's.
int targetA;
int targetB;

// A running total whose every change registers its inverse, the way the stores use the manager.
struct Ledger {
    UndoManager manager;
    int total = 0;
    QStringList ran;

    // The inverse calls add again with the opposite amount, so running it registers the way back.
    // Adding 1 gives a total of 1; undo runs add with -1, which brings the total to 0 and leaves a
    // +1 step for redo.
    void add(const QString& label, int amount, const void* target = &targetA) {
        total += amount;
        manager.registerUndo(target, [this, label, amount, target] {
            // Logged only when an inverse runs, so the first add of a label never shows up in the
            // list.
            ran << label;
            add(label, -amount, target);
        });
    }
    void named(const QString& label, int amount, const QString& actionName) {
        // The step must be registered first, because the name goes to the newest one.
        add(label, amount);
        manager.setActionName(actionName);
    }
};

// The script runs on a fresh ledger; the fields after it are the state expected once it has
// finished.
struct Scenario {
    const char* name;
    std::function<void(Ledger&)> script;
    int total;
    QStringList ran;
    bool canUndo;
    bool canRedo;
    QString undoName;
    QString redoName;
};

TEST(UndoManagerTest, Scenarios) {
    const std::vector<Scenario> scenarios = {
        {"undo takes back the newest change first",
         [](Ledger& l) {
             l.named("one", 1, "One");
             l.named("two", 10, "Two");
             l.manager.undo();
         },
         1,
         {"two"},
         true,
         true,
         "One",
         "Two"},
        {"redoing keeps the rest of the redo stack",
         [](Ledger& l) {
             // Both undos bring the total to 0 and the redo brings back "One". The step registered
             // during a redo must not clear the redo stack as a new change would, so "Two" is
             // still there.
             l.named("one", 1, "One");
             l.named("two", 10, "Two");
             l.manager.undo();
             l.manager.undo();
             l.manager.redo();
         },
         1,
         {"two", "one", "one"},
         true,
         true,
         "One",
         "Two"},
        {"a change can be undone and redone any number of times",
         [](Ledger& l) {
             l.named("one", 1, "One");
             l.manager.undo();
             l.manager.redo();
             l.manager.undo();
         },
         0,
         {"one", "one", "one"},
         false,
         true,
         "",
         "One"},
        {"a group is undone as one, its steps in reverse",
         [](Ledger& l) {
             // The total reaches 1111. The first undo takes only "d" and its 1000, the second
             // takes the whole group of 111.
             l.manager.beginUndoGrouping();
             l.add("a", 1);
             l.add("b", 10);
             l.add("c", 100);
             l.manager.setActionName("Paste");
             l.manager.endUndoGrouping();
             l.named("d", 1000, "Type");
             l.manager.undo();
             l.manager.undo();
         },
         0,
         {"d", "c", "b", "a"},
         false,
         true,
         "",
         "Paste"},
        {"a redone group replays its steps in their first order",
         [](Ledger& l) {
             // Undo runs c, b, a and collects their inverses in that order; redo runs that group
             // backwards as well, which gives a, b, c.
             l.manager.beginUndoGrouping();
             l.add("a", 1);
             l.add("b", 10);
             l.add("c", 100);
             l.manager.setActionName("Paste");
             l.manager.endUndoGrouping();
             l.manager.undo();
             l.manager.redo();
         },
         111,
         {"c", "b", "a", "a", "b", "c"},
         true,
         false,
         "Paste",
         ""},
        {"registrations outside a group are undone one by one",
         [](Ledger& l) {
             l.add("a", 1);
             l.add("b", 10);
             l.manager.undo();
         },
         1,
         {"b"},
         true,
         true,
         "",
         ""},
        {"nested groups form one group",
         [](Ledger& l) {
             // The inner end does not close the group, so "c" still joins it and a single undo
             // takes back all 111.
             l.manager.beginUndoGrouping();
             l.add("a", 1);
             l.manager.beginUndoGrouping();
             l.add("b", 10);
             l.manager.endUndoGrouping();
             l.manager.setActionName("Move");
             l.add("c", 100);
             l.manager.endUndoGrouping();
             l.manager.undo();
         },
         0,
         {"c", "b", "a"},
         false,
         true,
         "",
         "Move"},
        {"a new change clears the redo stack",
         [](Ledger& l) {
             l.named("one", 1, "One");
             l.manager.undo();
             l.named("two", 10, "Two");
         },
         10,
         {"one"},
         true,
         false,
         "Two",
         ""},
        {"an inverse may rename the redo side",
         [](Ledger& l) {
             // What a step registers during undo lands on the redo stack, and a name set there
             // replaces the "Remove" that would otherwise carry over.
             l.manager.registerUndo(&targetA, [&l] {
                 l.ran << "remove";
                 l.manager.registerUndo(&targetA, [] {});
                 l.manager.setActionName("Restore");
             });
             l.manager.setActionName("Remove");
             l.manager.undo();
         },
         0,
         {"remove"},
         false,
         true,
         "",
         "Restore"},
        {"an undo that registers no inverse leaves nothing to redo",
         [](Ledger& l) {
             // The refused step is used up although it changed nothing: the total stays 1 and
             // "One" is next to undo.
             l.named("one", 1, "One");
             l.manager.registerUndo(&targetA, [&l] { l.ran << "refused"; });
             l.manager.setActionName("Import");
             l.manager.undo();
         },
         1,
         {"refused"},
         true,
         false,
         "One",
         ""},
        {"removing a target's steps keeps the others and drops emptied groups",
         [](Ledger& l) {
             // Removal drops "a" and "c" without running them, so the total stays 111. The "Only
             // A" group is left empty and disappears, and the undo then runs "b" alone, giving
             // 101.
             l.manager.beginUndoGrouping();
             l.add("a", 1, &targetA);
             l.add("b", 10, &targetB);
             l.manager.setActionName("Both");
             l.manager.endUndoGrouping();
             l.named("c", 100, "Only A");
             l.manager.removeAllActions(&targetA);
             l.manager.undo();
         },
         101,
         {"b"},
         false,
         true,
         "",
         "Both"},
        {"removing a target's steps reaches the redo stack",
         [](Ledger& l) {
             // Both steps are on the redo stack when targetA's are removed, so only "Two" is left
             // to redo.
             l.named("a", 1, "One");
             l.add("b", 10, &targetB);
             l.manager.setActionName("Two");
             l.manager.undo();
             l.manager.undo();
             l.manager.removeAllActions(&targetA);
         },
         0,
         {"b", "a"},
         false,
         true,
         "",
         "Two"},
        {"removing all actions empties both stacks",
         [](Ledger& l) {
             // Clearing the stacks leaves the total as the undo left it, at 1.
             l.named("a", 1, "One");
             l.named("b", 10, "Two");
             l.manager.undo();
             l.manager.removeAllActions();
         },
         1,
         {"b"},
         false,
         false,
         "",
         ""},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        Ledger ledger;
        scenario.script(ledger);
        EXPECT_EQ(ledger.total, scenario.total);
        EXPECT_EQ(ledger.ran, scenario.ran);
        EXPECT_EQ(ledger.manager.canUndo(), scenario.canUndo);
        EXPECT_EQ(ledger.manager.canRedo(), scenario.canRedo);
        EXPECT_EQ(ledger.manager.undoActionName(), scenario.undoName);
        EXPECT_EQ(ledger.manager.redoActionName(), scenario.redoName);
    }
}

TEST(UndoManagerTest, UndoAndRedoSignalOnceAndReportWhatTheyAreDoing) {
    UndoManager manager;
    QSignalSpy changed(&manager, &UndoManager::changed);
    QStringList seen;
    const auto report = [&] {
        // Three digits: undoing, redoing, can undo. "100" means an undo is running and nothing can
        // be undone meanwhile.
        seen << QString("%1%2%3").arg(manager.isUndoing()).arg(manager.isRedoing()).arg(manager.canUndo());
    };
    // The step registers itself again, so the redo runs it too and reports a second time. Its
    // extra empty registration shows that several registrations within one undo still give one
    // signal.
    std::function<void()> step = [&] {
        report();
        manager.registerUndo(&targetA, step);
        manager.registerUndo(&targetA, [] {});
    };
    manager.registerUndo(&targetA, step);
    manager.setActionName("Edit");
    // One signal for the registration and one for the name.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(manager.isUndoing());

    changed.clear();
    manager.undo();
    EXPECT_EQ(changed.count(), 1);
    manager.redo();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(seen, QStringList({"100", "010"}));

    changed.clear();
    manager.removeAllActions(&targetB);
    EXPECT_EQ(changed.count(), 0) << "nothing of that target was registered";
    manager.removeAllActions(&targetA);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(manager.canUndo());
}

TEST(UndoManagerTest, NothingRunsWhileAGroupIsOpen) {
    Ledger ledger;
    ledger.add("a", 1);
    ledger.manager.beginUndoGrouping();
    ledger.add("b", 10);
    // "a" is already on the stack, yet an open group blocks undo altogether, so the call below
    // leaves the total at 11.
    EXPECT_FALSE(ledger.manager.canUndo());
    ledger.manager.undo();
    EXPECT_EQ(ledger.total, 11);
    ledger.manager.endUndoGrouping();
    ledger.manager.endUndoGrouping(); // unmatched: ignored
    EXPECT_EQ(ledger.manager.groupingLevel(), 0);
    ledger.manager.undo();
    EXPECT_EQ(ledger.total, 1);
}

TEST(UndoManagerTest, AStepCannotCloseTheGroupThatCollectsItsInverse) {
    UndoManager manager;
    manager.registerUndo(&targetA, [&] {
        // This call must have no effect: the inverse registered after it still has to reach the
        // redo stack under the name "Edit".
        manager.endUndoGrouping();
        manager.registerUndo(&targetA, [] {});
    });
    manager.setActionName("Edit");
    manager.undo();
    EXPECT_EQ(manager.groupingLevel(), 0);
    EXPECT_TRUE(manager.canRedo());
    EXPECT_EQ(manager.redoActionName(), "Edit");
}

TEST(UndoManagerTest, ADestroyedTargetLeavesNoSteps) {
    UndoManager manager;
    auto store = std::make_unique<QObject>();
    bool ran = false;
    manager.registerUndo(store.get(), [&] { ran = true; });
    manager.registerUndo(&targetA, [] {});
    manager.beginUndoGrouping();
    manager.registerUndo(store.get(), [&] { ran = true; });
    manager.endUndoGrouping();
    // Destroying the object must take out both its single step and the group that held nothing
    // else.
    store.reset();
    // This uses up targetA's step, the only one left; a leftover empty group would keep canUndo
    // true.
    manager.undo();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(manager.canUndo());
}

TEST(UndoManagerTest, LocalizedActionNameFallsBackToEmptyText) {
    UndoManager manager;
    manager.registerUndo(&targetA, [] {});
    setLocalizedActionName(manager, QString("Reset Count"));
    EXPECT_EQ(manager.undoActionName(), "Reset Count");
    setLocalizedActionName(manager, std::nullopt);
    EXPECT_EQ(manager.undoActionName(), "");
}

} // namespace
