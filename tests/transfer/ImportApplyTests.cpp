/*
 * Applies import previews to a live snippet store and checks what becomes of the library, version
 * history, drafts and status messages. A test opens a library through the rig, builds a preview of
 * incoming snippets against it, then applies that preview; changes made between the last two steps
 * show that the outcome depends on the library at the time of applying. Tables of cases build a
 * new rig for each case, so that no case inherits another's library or history.
 */
#include "tests/transfer/TransferFixture.h"
#include "transfer/ImportPreviewBuilder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Kind = VersionStore::Kind;
constexpr qint64 keyG = 5;
constexpr qint64 command = Snippet::commandModifier;

// A library with empty history and drafts files, and the steps of applying an import to it.
class ApplyRig {
public:
    // The side files must exist before the fixture is opened, so they are written here and opening
    // is left to openWith().
    ApplyRig() {
        fixture.write(QStringLiteral("versions.json"), TransferFixture::emptySideFile);
        fixture.write(QStringLiteral("drafts.json"), TransferFixture::emptySideFile);
    }
    // Flushing right away leaves no pending save from the setup, so a later dirty check or file
    // read reflects the import alone.
    void openWith(const QList<Snippet>& library, const QStringList& unreadable = {}) {
        fixture.open(unreadable);
        fixture.store().setSnippets(library);
        fixture.store().flushPendingSave();
    }
    ImportPreview preview(const QList<Snippet>& incoming, bool fromWindows = false) {
        return ImportPreviewBuilder::buildImportPreview(incoming, fixture.store().snippets(), std::nullopt,
                                                        fromWindows);
    }
    // With no selection, every row is applied. On an error the expectation records the failure and
    // std::get then throws, so a test does not go on with a made-up result.
    ImportPreview apply(const ImportPreview& shown, std::optional<QSet<qint64>> selection = std::nullopt,
                        bool clearConflicts = false) {
        auto result =
            fixture.applier().applyImport(shown, selection, clearConflicts, QStringLiteral("in.json"));
        EXPECT_TRUE(std::holds_alternative<ImportPreview>(result));
        return std::get<ImportPreview>(result);
    }
    void setHistory(int id, const QStringList& texts) {
        // Works on a copy of the store's data, which takes effect only once setData() puts it
        // back; markChanged() then flags it for the flush. Numbers are handed out from nextNumber,
        // so versions added by a later import continue the sequence.
        VersionStore::File file = fixture.versions().data();
        VersionStore::History history;
        history.baselineTaken = true;
        for (const QString& text : texts)
            history.versions.append({history.nextNumber++, 1.0, text, Kind::saved, std::nullopt});
        file.snippets.insert(VersionStore::historyKey(TransferFixture::id(id)), history);
        fixture.versions().setData(file);
        fixture.versions().markChanged();
        fixture.store().flushPendingSave();
    }
    // Gives each version as number, kind and text, such as "1 saved a", so a whole history can be
    // compared as one list.
    QStringList historyOf(int id) {
        QStringList lines;
        for (const VersionStore::Version& version : fixture.versions().versions(TransferFixture::id(id)))
            lines << QString::number(version.number) + QLatin1Char(' ') +
                         VersionStore::rawValue(version.kind) + QLatin1Char(' ') + version.text;
        return lines;
    }
    QStringList texts() {
        QStringList all;
        for (const Snippet& snippet : fixture.store().snippets())
            all << snippet.text;
        return all;
    }

    TransferFixture fixture;
};

// Inheriting the rig lets a test with a single library call its steps directly.
class ImportApply : public testing::Test, public ApplyRig {};

} // namespace

TEST_F(ImportApply, CountsBySelection) {
    struct Case {
        const char* name;
        std::optional<QSet<qint64>> selection;
        qint64 added, changed, skipped;
        QStringList texts;
    };
    // Selections hold row positions counted from 0: row 0 changes A, row 1 duplicates B and row 2
    // adds C. Rows left out count as skipped, so choosing only row 2 gives 1 added and 2 skipped,
    // and the three counts add up to 3 in each case.
    const Case cases[] = {
        {"every row", std::nullopt, 1, 1, 1, {"a2", "b", "c"}},
        {"only the new row", QSet<qint64>{2}, 1, 0, 2, {"a", "b", "c"}},
        {"only the changed row", QSet<qint64>{0}, 0, 1, 2, {"a2", "b"}},
        {"the duplicate only", QSet<qint64>{1}, 0, 0, 3, {"a", "b"}},
        {"nothing", QSet<qint64>{}, 0, 0, 3, {"a", "b"}},
    };
    for (const Case& c : cases) {
        ApplyRig test;
        test.openWith({numberedSnippet(1, "A", "a"), numberedSnippet(2, "B", "b")});
        const ImportPreview shown = test.preview(
            {numberedSnippet(1, "A", "a2"), numberedSnippet(2, "B", "b"), numberedSnippet(3, "C", "c")});
        // Created after the library is set up, so it counts only the import's own signals.
        QSignalSpy published(&test.fixture.store(), &SnippetStore::snippetsChanged);
        const ImportPreview result = test.apply(shown, c.selection);
        EXPECT_EQ(result.added, c.added) << c.name;
        EXPECT_EQ(result.changed, c.changed) << c.name;
        EXPECT_EQ(result.skipped, c.skipped) << c.name;
        EXPECT_TRUE(result.rows.isEmpty()) << c.name;
        EXPECT_FALSE(result.saveFailed) << c.name;
        EXPECT_EQ(test.texts(), c.texts) << c.name;
        // An import that adds and changes snippets still publishes once, and one that alters
        // nothing does not publish at all.
        EXPECT_EQ(published.count(), c.added + c.changed > 0 ? 1 : 0) << c.name;
        EXPECT_FALSE(test.fixture.store().isDirty()) << c.name;
    }
}

TEST_F(ImportApply, ClassifiesAgainstTheLibraryAsItIsNow) {
    openWith({numberedSnippet(1, "A", "a"), numberedSnippet(2, "B", "b"),
              numberedSnippet(3, "C", "c", keyG, command)});
    const ImportPreview shown =
        preview({numberedSnippet(1, "A", "a2"), numberedSnippet(2, "B", "b2"), numberedSnippet(3, "C", "c")});
    // Meanwhile A is deleted and B edited to what the file brings; C lost its shortcut.
    fixture.store().setSnippets({numberedSnippet(2, "B", "b2"), numberedSnippet(3, "C", "c")});

    // A is gone, so its row is added at the end of the library instead of changing anything. B and
    // C now match the file and are skipped.
    const ImportPreview result = apply(shown);
    EXPECT_EQ(result.added, 1);
    EXPECT_EQ(result.changed, 0);
    EXPECT_EQ(result.skipped, 2);
    EXPECT_EQ(texts(), QStringList({"b2", "c", "a2"}));
    // No text was replaced, so there is an imported version without a beforeImport one.
    EXPECT_EQ(historyOf(1), QStringList({"1 imported a2"}));
    EXPECT_TRUE(historyOf(2).isEmpty());
}

TEST_F(ImportApply, AChangeThatOnlyClearsAConflictingShortcutIsSkipped) {
    openWith({numberedSnippet(1, "A", "a"), numberedSnippet(2, "B", "b", keyG, command)});
    const ImportPreview shown = preview({numberedSnippet(1, "A", "a", keyG, command)});
    ASSERT_EQ(shown.rows.first().statusLine(), QStringLiteral("Changed · shortcut used by “B”"));
    // The shortcut is the only difference in A's row. Clearing it because B uses it leaves A as it
    // already was, so the row counts as skipped and gets no version.
    const ImportPreview result = apply(shown, std::nullopt, true);
    EXPECT_EQ(result.changed, 0);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_TRUE(historyOf(1).isEmpty());
}

TEST_F(ImportApply, ConflictingShortcutsClearedOrShared) {
    for (const bool clearConflicts : {true, false}) {
        ApplyRig test;
        test.openWith({numberedSnippet(1, "A", "a", keyG, command)});
        const ImportPreview result = test.apply(test.preview({numberedSnippet(2, "B", "b", keyG, command)}),
                                                std::nullopt, clearConflicts);
        // A shortcut cleared because of a conflict is not counted as unbound; that count is
        // separate.
        EXPECT_EQ(result.unbound, 0);
        const Snippet& imported = test.fixture.store().snippets().at(1);
        // When conflicts are not cleared, the import keeps its key and both snippets share the
        // shortcut.
        EXPECT_EQ(imported.keyCode.has_value(), !clearConflicts);
    }
}

TEST_F(ImportApply, UnboundCountsClearedShortcuts) {
    openWith({});
    const ImportPreview result =
        apply(preview({numberedSnippet(1, "A", "a", keyG), numberedSnippet(2, "B", "b", keyG, command)}));
    // A comes with a key but no modifier argument and ends up without a shortcut, while B, with
    // the command modifier, is not counted.
    EXPECT_EQ(result.unbound, 1);
    EXPECT_FALSE(fixture.store().snippets().first().keyCode);
}

TEST_F(ImportApply, VersionsUnderBothCapRules) {
    struct Case {
        const char* name;
        QStringList before;
        QStringList after;
    };
    // A history holds at most five versions, and the replaced text must stay in it. If that text
    // is already there, only the import is added: with "a" as the oldest of five, version 2 is
    // dropped instead of version 1. If it is missing, it is added as beforeImport ahead of the
    // import, so five versions become seven and the two oldest go.
    const Case cases[] = {
        {"replaced text is the newest version", {"a"}, {"1 saved a", "2 imported new"}},
        {"replaced text is the oldest of five",
         {"a", "v2", "v3", "v4", "v5"},
         {"1 saved a", "3 saved v3", "4 saved v4", "5 saved v5", "6 imported new"}},
        {"replaced text not in a history of five",
         {"v1", "v2", "v3", "v4", "v5"},
         {"3 saved v3", "4 saved v4", "5 saved v5", "6 beforeImport a", "7 imported new"}},
        {"no history", {}, {"1 beforeImport a", "2 imported new"}},
    };
    for (const Case& c : cases) {
        ApplyRig test;
        test.openWith({numberedSnippet(1, "A", "a")});
        if (!c.before.isEmpty())
            test.setHistory(1, c.before);
        test.apply(test.preview({numberedSnippet(1, "A", "new")}));
        EXPECT_EQ(test.historyOf(1), c.after) << c.name;
        const VersionStore::Version imported =
            test.fixture.versions().versions(TransferFixture::id(1)).last();
        EXPECT_EQ(imported.source, QStringLiteral("in.json")) << c.name;
        EXPECT_EQ(imported.date, TransferFixture::wallTime) << c.name;
        // The rig sets this flag only in setHistory(), which the case without history skips, so
        // there it has to be set some other way by the time the import is done.
        EXPECT_TRUE(test.fixture.versions()
                        .data()
                        .snippets.value(VersionStore::historyKey(TransferFixture::id(1)))
                        .baselineTaken);
    }
}

TEST_F(ImportApply, NewSnippetsGetAnImportedVersionAndAreWritten) {
    openWith({});
    apply(preview({numberedSnippet(1, "A", "a")}));
    EXPECT_EQ(historyOf(1), QStringList({"1 imported a"}));
    // The files are read without a flush in the test, so the import must have written both by
    // itself.
    EXPECT_TRUE(
        fixture.read(QStringLiteral("snippets.json")).contains("00000000-0000-4000-8000-000000000001"));
    EXPECT_TRUE(fixture.read(QStringLiteral("versions.json")).contains("\"imported\""));
}

TEST_F(ImportApply, DraftsKeptOrDropped) {
    openWith({numberedSnippet(1, "A", "a"), numberedSnippet(2, "B", "b")});
    fixture.store().setDraft(QStringLiteral("draft of a"), TransferFixture::id(1), true);
    fixture.store().setDraft(QStringLiteral("new b"), TransferFixture::id(2), true);
    // Taken after both drafts are set, so only the import's own effect on the revision is
    // measured.
    const qint64 revision = fixture.store().draftRevision();

    apply(preview({numberedSnippet(1, "A", "a2"), numberedSnippet(2, "B", "new b")}));

    // A's draft differs from the imported text, so it is kept, and the store remembers which
    // version was imported beneath it. B's draft equals the imported text and is dropped.
    EXPECT_EQ(fixture.drafts().draft(TransferFixture::id(1)), QStringLiteral("draft of a"));
    EXPECT_EQ(fixture.store().importedVersion(TransferFixture::id(1)),
              fixture.versions().versions(TransferFixture::id(1)).last().number);
    EXPECT_FALSE(fixture.drafts().draft(TransferFixture::id(2)));
    // One import tells whatever shows drafts once, however many drafts it touched.
    EXPECT_EQ(fixture.store().draftRevision(), revision + 1);
}

TEST_F(ImportApply, HistoryNotWritable) {
    openWith({numberedSnippet(1, "A", "a")}, {QStringLiteral("versions.json")});
    ASSERT_FALSE(fixture.versions().writable());
    const QString note = QStringLiteral("Saved without a version: History can't be written.");

    // Cleared first, so that an error left from opening the unreadable history is not mistaken for
    // one from the import.
    fixture.statusCenter.setLastError(std::nullopt);
    // A duplicate needs no version, so an unwritable history is no reason for a note.
    apply(preview({numberedSnippet(1, "A", "a")}));
    EXPECT_FALSE(fixture.statusCenter.lastError());
    EXPECT_TRUE(fixture.store().publicationNotes().isEmpty());

    // The library is still updated without a history; the note appears in the status and on both
    // affected snippets.
    const ImportPreview result =
        apply(preview({numberedSnippet(1, "A", "a2"), numberedSnippet(2, "B", "b")}));
    EXPECT_EQ(result.added + result.changed, 2);
    EXPECT_EQ(texts(), QStringList({"a2", "b"}));
    EXPECT_EQ(fixture.statusCenter.lastError(), note);
    EXPECT_EQ(fixture.store().publicationNote(TransferFixture::id(1)), note);
    EXPECT_EQ(fixture.store().publicationNote(TransferFixture::id(2)), note);
    EXPECT_TRUE(fixture.versions().versions(TransferFixture::id(1)).isEmpty());
}

TEST_F(ImportApply, ReadOnlyLibraryChangesNothing) {
    fixture.write(QStringLiteral("snippets.json"), "[]");
    // Opened directly, since openWith() would go on to set and save snippets in a store that is
    // read-only.
    fixture.open({QStringLiteral("snippets.json")});
    SnippetStore& store = fixture.store();
    // The preview is built against an empty list and has one new row to add, so the refusal has to
    // come from applying it.
    const ImportPreview shown =
        ImportPreviewBuilder::buildImportPreview({numberedSnippet(1, "A", "a")}, {}, std::nullopt, false);
    const auto result =
        ImportApplier(store, store.versions(), store.drafts(), fixture.statusCenter, fixture.scheduler)
            .applyImport(shown, std::nullopt, false, QStringLiteral("in.json"));
    ASSERT_TRUE(std::holds_alternative<ImportError>(result));
    EXPECT_EQ(std::get<ImportError>(result).errorCase(), ImportError::Case::libraryReadOnly);
    EXPECT_TRUE(store.snippets().isEmpty());
}
