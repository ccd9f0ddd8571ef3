/*
 * Runs imports through the real stores and checks that one undo manager step takes them back and
 * redo brings them in again. A rig opens a temporary library with two snippets and their drafts; a
 * test imports over them, moves the undo manager and compares whole State values from before and
 * after. Undo and redo return nothing to the tests, so a refusal is read from the fixture's status
 * center. The last two tests look at the pieces the step is built from: the snippet comparison and
 * the draft snapshots.
 */
#include "library/UuidText.h"
#include "tests/transfer/TransferFixture.h"
#include "transfer/ImportPreviewBuilder.h"

#include <QSignalSpy>
#include <array>
#include <gtest/gtest.h>

namespace {

using Kind = VersionStore::Kind;

// The same number gives the same id, so importing make(1, "A", "a2") changes the existing A
// instead of adding a snippet.
Snippet make(int id, const QString& label, const QString& text) {
    Snippet snippet = TransferFixture::snippet(label, text);
    snippet.id = TransferFixture::id(id);
    return snippet;
}

const QString undoRefusal = QStringLiteral("Couldn't Undo Import: the library or History has changed.");
const QString redoRefusal = QStringLiteral("Couldn't Redo Import: the library or History has changed.");

// The library, histories and drafts, to compare states around an import.
struct State {
    QList<Snippet> library;
    QMap<QString, VersionStore::History> histories;
    QMap<QString, QString> drafts;

    // Compares member by member, and the library as an ordered list: an undo that brought the
    // snippets back in another order would fail.
    bool operator==(const State&) const = default;
};

// What one step told those that show drafts and history, each of which rescans the whole library.
struct Signals {
    qsizetype draftRevisions = 0;
    qsizetype historyChanges = 0;
    bool operator==(const Signals&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Signals.
void PrintTo(const Signals& told, std::ostream* out) {
    *out << told.draftRevisions << " draft revisions, " << told.historyChanges << " history changes";
}

class ImportUndoRig {
public:
    explicit ImportUndoRig(const QStringList& unreadable = {}) {
        // Both side files have to be there before open, which makes the side stores read them.
        fixture.write(QStringLiteral("versions.json"), TransferFixture::emptySideFile);
        fixture.write(QStringLiteral("drafts.json"), TransferFixture::emptySideFile);
        fixture.open(unreadable);
        fixture.store().setSnippets({make(1, "A", "a"), make(2, "B", "b")});
        // B's draft is the very text that importWithUndo brings in for B, while A's draft differs
        // from A's imported text. One import thus covers a draft that goes and a draft that stays.
        fixture.store().setDraft(QStringLiteral("draft b"), TransferFixture::id(2), true);
        fixture.store().setDraft(QStringLiteral("draft a"), TransferFixture::id(1), true);
        fixture.store().flushPendingSave();
    }
    State state() {
        State now{fixture.store().snippets(), {}, fixture.drafts().data().snippets};
        const QMap<QString, VersionStore::History>& all = fixture.versions().data().snippets;
        // Histories waiting for a purge are left out. After undo, C's id is in pendingPurge, and
        // an entry still held for it would make the state differ from the one before the import.
        // The keys must be UUID texts, as the parsed value is used directly.
        for (auto entry = all.cbegin(); entry != all.cend(); ++entry) {
            if (!fixture.versions().data().pendingPurge.contains(*UuidText::parse(entry.key())))
                now.histories.insert(entry.key(), entry.value());
        }
        return now;
    }
    // Changes A, takes B's draft as its text and adds C.
    void importWithUndo() {
        // The last two arguments say that the import has no export date and doesn't come from the
        // Windows edition.
        const ImportPreview shown = ImportPreviewBuilder::buildImportPreview(
            {make(1, "A", "a2"), make(2, "B", "draft b"), make(3, "C", "c")}, fixture.store().snippets(),
            std::nullopt, false);
        fixture.applyWithUndo(shown, undoManager);
    }

    // Members are destroyed in reverse order, so the undo manager and the steps registered with it
    // are gone before the stores in the fixture.
    TransferFixture fixture;
    UndoManager undoManager;
};

} // namespace

// The second undo shows that redo leaves behind an undo step of its own, leading to the same
// starting state.
TEST(ImportUndo, UndoRedoUndoRoundTrip) {
    ImportUndoRig rig;
    const State before = rig.state();
    rig.importWithUndo();
    const State after = rig.state();
    ASSERT_EQ(after.library.size(), 3);
    // B's draft equalled the imported text, so nothing of it is left to keep. The undo below has
    // to bring it back.
    ASSERT_FALSE(after.drafts.contains(VersionStore::historyKey(TransferFixture::id(2))));
    ASSERT_EQ(rig.undoManager.undoActionName(), QStringLiteral("Import"));

    rig.undoManager.undo();
    EXPECT_EQ(rig.state(), before);
    EXPECT_EQ(rig.fixture.drafts().draft(TransferFixture::id(2)), QStringLiteral("draft b"));
    // Undo puts C's history in line for a purge. State skips such histories, so redo must take C
    // out of that line again to equal `after`.
    EXPECT_TRUE(rig.fixture.versions().data().pendingPurge.contains(TransferFixture::id(3)));
    EXPECT_EQ(rig.undoManager.redoActionName(), QStringLiteral("Import"));

    rig.undoManager.redo();
    EXPECT_EQ(rig.state(), after);
    const QList<VersionStore::Version> versions = rig.fixture.versions().versions(TransferFixture::id(1));
    ASSERT_FALSE(versions.isEmpty());
    EXPECT_EQ(versions.last().kind, Kind::imported);

    rig.undoManager.undo();
    EXPECT_EQ(rig.state(), before);
    EXPECT_FALSE(rig.fixture.statusCenter.lastError());
}

// Compares an import with one new row to one with five. A signal sent per row would make the
// second set of counts larger.
TEST(ImportUndo, ImportUndoAndRedoEachTellObserversOnceWhateverTheirSize) {
    // An import that changes A, takes B's draft as its text and adds `newRows` snippets; then undo and redo.
    const auto signalsOf = [](int newRows) {
        ImportUndoRig rig;
        QList<Snippet> incoming{make(1, "A", "a2"), make(2, "B", "draft b")};
        // Numbers start at 3 because 1 and 2 are the rig's own snippets: one new row gives id 3,
        // five give ids 3 to 7.
        for (int number = 3; number < 3 + newRows; ++number)
            incoming.append(make(number, "New", QStringLiteral("new %1").arg(number)));
        const ImportPreview shown = ImportPreviewBuilder::buildImportPreview(
            incoming, rig.fixture.store().snippets(), std::nullopt, false);
        std::array<Signals, 3> counted;
        const std::array<std::function<void()>, 3> steps{
            [&] { rig.fixture.applyWithUndo(shown, rig.undoManager); }, [&] { rig.undoManager.undo(); },
            [&] { rig.undoManager.redo(); }};
        for (std::size_t step = 0; step < steps.size(); ++step) {
            // New spies for each step start from zero, so neither the rig's setup nor an earlier
            // step is counted.
            QSignalSpy revisions(&rig.fixture.store(), &SnippetStore::draftRevisionChanged);
            QSignalSpy histories(&rig.fixture.versions(), &VersionStore::dataChanged);
            steps[step]();
            counted[step] = {revisions.count(), histories.count()};
        }
        // The last step was redo, so the added rows are back: with five new rows the library holds
        // seven snippets.
        EXPECT_EQ(rig.fixture.store().snippets().size(), 2 + newRows);
        return counted;
    };
    // Equality shows that size makes no difference; the loop then pins the draft revisions to
    // exactly one. The number of history changes is only held equal between the sizes.
    const std::array<Signals, 3> small = signalsOf(1);
    EXPECT_EQ(signalsOf(5), small);
    for (const Signals& step : small)
        EXPECT_EQ(step.draftRevisions, 1);
}

TEST(ImportUndo, RefusesWhenTheStateMovedOn) {
    struct Case {
        const char* name;
        // Picks the direction under test: when true, the import is undone before the change, and
        // redo is the step that may refuse.
        bool undoFirst;
        std::function<void(ImportUndoRig&)> change;
        bool refused;
    };
    const auto editSnippet = [](int id) {
        return [id](ImportUndoRig& rig) {
            QList<Snippet> library = rig.fixture.store().snippets();
            for (Snippet& snippet : library) {
                if (snippet.id == TransferFixture::id(id))
                    snippet.text = QStringLiteral("edited");
            }
            rig.fixture.store().setSnippets(library);
        };
    };
    const auto addVersion = [](int id) {
        return [id](ImportUndoRig& rig) {
            VersionStore::File file = rig.fixture.versions().data();
            VersionStore::History& history = file.snippets[VersionStore::historyKey(TransferFixture::id(id))];
            // The version takes the current number and leaves the counter one higher. For an id
            // without a history, the lookup above has just created an empty one.
            history.versions.append({history.nextNumber++, 2.0, QStringLiteral("saved"), Kind::saved, {}});
            rig.fixture.versions().setData(file);
        };
    };
    // Id 4 belongs to no snippet of the rig or the import. A version added there doesn't concern
    // the step, so that undo must go through.
    const Case cases[] = {
        {"library edited before undo", false, editSnippet(2), true},
        {"library edited before redo", true, editSnippet(1), true},
        {"history cleared", false, [](ImportUndoRig& rig) { rig.fixture.versions().clearAll({}); }, true},
        {"history of a changed snippet", false, addVersion(1), true},
        {"history of an unchanged snippet", false, addVersion(4), false},
    };
    for (const Case& c : cases) {
        ImportUndoRig rig;
        rig.importWithUndo();
        if (c.undoFirst)
            rig.undoManager.undo();
        c.change(rig);
        const State changed = rig.state();
        // Clears what earlier steps may have left, so an error found below comes from the undo or
        // redo under test.
        rig.fixture.statusCenter.setLastError(std::nullopt);

        if (c.undoFirst)
            rig.undoManager.redo();
        else
            rig.undoManager.undo();

        if (c.refused) {
            EXPECT_EQ(rig.fixture.statusCenter.lastError(), c.undoFirst ? redoRefusal : undoRefusal)
                << c.name;
            // A refusal must be complete: the state still holds the outside change and nothing of
            // the step. The step is also used up, so neither undo nor redo is on offer afterwards.
            EXPECT_EQ(rig.state(), changed) << c.name;
            EXPECT_FALSE(rig.undoManager.canUndo() || rig.undoManager.canRedo()) << c.name;
        } else {
            EXPECT_FALSE(rig.fixture.statusCenter.lastError()) << c.name;
            // The undo took C out again, leaving A and B.
            EXPECT_EQ(rig.fixture.store().snippets().size(), 2) << c.name;
        }
    }
}

// Undoing the import means deleting C. When C's history can't be updated, the undo must leave A
// and B as imported too, not stop halfway.
TEST(ImportUndo, AFailedPurgeStopsEverything) {
    // The file is unreadable only while the library opens, but the draft store stays unwritable
    // afterwards, as the next line checks.
    ImportUndoRig rig({QStringLiteral("drafts.json")});
    ASSERT_FALSE(rig.fixture.drafts().isWritable());
    rig.importWithUndo();
    const State after = rig.state();

    rig.undoManager.undo();

    EXPECT_EQ(rig.state(), after);
    EXPECT_EQ(rig.fixture.statusCenter.lastError(),
              QStringLiteral(
                  "Couldn't delete “C”: its snippet history couldn't be updated. The snippet was kept."));
    EXPECT_FALSE(rig.undoManager.canRedo());
}

// An id missing on both sides is no difference, while one missing on a single side is. The count
// of dropped extra fields doesn't matter, but the text does.
TEST(ImportUndo, SnippetDiffers) {
    const Snippet a = make(1, "A", "a");
    Snippet dropped = a;
    dropped.droppedExtraFields = 3;
    const QHash<QUuid, Snippet> one{{a.id, a}};
    const QHash<QUuid, Snippet> same{{a.id, dropped}};
    const QHash<QUuid, Snippet> edited{{a.id, make(1, "A", "b")}};
    EXPECT_FALSE(ImportUndo::snippetDiffers(TransferFixture::id(9), one, one));
    EXPECT_TRUE(ImportUndo::snippetDiffers(a.id, one, {}));
    EXPECT_TRUE(ImportUndo::snippetDiffers(a.id, {}, one));
    EXPECT_FALSE(ImportUndo::snippetDiffers(a.id, one, same));
    EXPECT_TRUE(ImportUndo::snippetDiffers(a.id, one, edited));
}

TEST(ImportUndo, DraftSnapshotOfAPendingPurgeHasNoText) {
    ImportUndoRig rig;
    rig.fixture.drafts().setImportedVersion(1, TransferFixture::id(1));
    rig.fixture.drafts().markPendingPurge(TransferFixture::id(2));
    const auto snapshots =
        rig.fixture.undo().draftSnapshots({TransferFixture::id(1), TransferFixture::id(2)});
    // Gathered by id, so the expectations don't depend on the order of the snapshots.
    QHash<QUuid, DraftSnapshot> byID;
    for (const auto& [id, snapshot] : snapshots)
        byID.insert(id, snapshot);
    EXPECT_EQ(byID.value(TransferFixture::id(1)), (DraftSnapshot{QStringLiteral("draft a"), 1}));
    EXPECT_EQ(byID.value(TransferFixture::id(2)), DraftSnapshot{});
}
