/*
 * Checks how an import file, once read, is compared with the library and turned into row
 * conflicts, counts, sentences and table data. A rig writes the library's files, opens a store on
 * them and builds a selection, either from JSON passed through the reader or from a preview made
 * by hand. The tests then change the choice through the selection or the table model and read the
 * results back. The selection looks at the rig's store again on later toggles, so the rig has to
 * outlive it.
 */
#include "import_export/ImportRowModel.h"
#include "import_export/ImportSelection.h"
#include "library/SnippetStore.h"
#include "platform/ui/SystemColors.h"
#include "tests/import_export/ImportFiles.h"
#include "tests/transfer/TransferFixture.h"
#include "transfer/ImportReader.h"

#include <QColor>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Together with the modifiers below, this key code is shown as Ctrl+Alt+G.
constexpr qint64 keyG = 5;
constexpr qint64 controlOption = Snippet::controlModifier | Snippet::optionModifier;

// A library and the selection of an import file read against it.
class SelectionRig {
public:
    // The files have to be there before open() runs, and `unreadable` passes it the names of those
    // to be treated as unreadable. The library itself goes in afterwards through setSnippets, so
    // snippets.json starts as an empty list.
    explicit SelectionRig(const QList<Snippet>& library, const QStringList& unreadable = {}) {
        fixture.write(QStringLiteral("snippets.json"), "[]");
        fixture.write(QStringLiteral("versions.json"), TransferFixture::emptySideFile);
        fixture.write(QStringLiteral("drafts.json"), TransferFixture::emptySideFile);
        fixture.open(unreadable);
        fixture.store().setSnippets(library);
    }

    // Writes the bytes to in.json and reads them back, so the tests cover the reader as well. If
    // the read gives something other than a preview, std::get throws and the test fails there. A
    // second call replaces the selection, and a reference from the first call must not be used
    // after that.
    ImportSelection& select(const QByteArray& file) {
        fixture.write(QStringLiteral("in.json"), file);
        auto read = fixture.reader().previewImport(fixture.pathOf(QStringLiteral("in.json")));
        selection = std::make_unique<ImportSelection>(std::get<ImportPreview>(std::move(read)),
                                                      QStringLiteral("in.json"), fixture.store(),
                                                      fixture.statusCenter, fixture.scheduler);
        return *selection;
    }

    // Takes a preview as it is, for values that are easier to set by hand than to write in a file.
    // Nothing is written under the name in.json here.
    ImportSelection& select(ImportPreview preview) {
        selection =
            std::make_unique<ImportSelection>(std::move(preview), QStringLiteral("in.json"), fixture.store(),
                                              fixture.statusCenter, fixture.scheduler);
        return *selection;
    }

    // Declared before the selection, so it is destroyed after it and the store outlasts the object
    // that reads it.
    TransferFixture fixture;
    std::unique_ptr<ImportSelection> selection;
};

// Gives the conflicts in row order, so one comparison covers the whole list. A nullopt stands for
// a row without a conflict; otherwise the value is the name of the snippet that has the shortcut.
std::vector<std::optional<QString>> conflictsOf(const QList<ImportPreview::Row>& rows) {
    std::vector<std::optional<QString>> conflicts;
    for (const ImportPreview::Row& row : rows)
        conflicts.push_back(row.conflict);
    return conflicts;
}

// The expected texts show the counting rule: a row with a conflict counts as a conflict and no
// longer as new or changed. The part for changed rows is left out at zero, while the other three
// parts are written even then. Singular and plural are picked for each part on its own.
TEST(ImportSelectionSummary, CountsByTheFormula) {
    const Snippet a = numberedSnippet(1, "A", "a", keyG, controlOption);
    const Snippet b = numberedSnippet(2, "B", "b");
    const Snippet c = numberedSnippet(3, "C", "c");
    const Snippet d = numberedSnippet(4, "D", "d");
    // The numbers 11 to 13 match nothing in the library, which uses 1 to 4, so these rows are new.
    auto fresh = [](int n) { return numberedSnippet(10 + n, QStringLiteral("N%1").arg(n), "n"); };
    Snippet changedB = b;
    changedB.text = "b, changed";
    // Snippet A already has this shortcut, so the row is both changed and in conflict. The summary
    // expected for it is 0 new and 1 conflicting shortcut, with no changed part.
    Snippet changedWithConflict = b;
    changedWithConflict.text = "b, changed";
    changedWithConflict.keyCode = keyG;
    changedWithConflict.modifiers = controlOption;
    struct Case {
        const char* name;
        QList<Snippet> file;
        QString summary;
    };
    const std::vector<Case> cases = {
        {"new, changed and duplicates",
         {fresh(1), fresh(2), fresh(3), changedB, c, d},
         QStringLiteral("3 new · 1 changed · 2 duplicates skipped · 0 conflicting shortcuts")},
        {"no changed row",
         {fresh(1), c},
         QStringLiteral("1 new · 1 duplicate skipped · 0 conflicting shortcuts")},
        {"changed row with a conflict",
         {changedWithConflict},
         QStringLiteral("0 new · 0 duplicates skipped · 1 conflicting shortcut")},
    };
    for (const Case& c : cases) {
        // The loop variable hides the snippet `c`, so the third library snippet is built again
        // here from the same values.
        SelectionRig rig({a, b, numberedSnippet(3, "C", "c"), d});
        EXPECT_EQ(rig.select(ImportFiles::exportOf(c.file)).summary(), c.summary) << c.name;
    }
}

// Two new rows with the same shortcut: the second conflicts with the first only while both are chosen.
TEST(ImportSelectionRows, ConflictComesAndGoesWithTheChoice) {
    SelectionRig rig({});
    ImportSelection& selection = rig.select(ImportFiles::exportOf(
        {numberedSnippet(1, "First", "1", keyG, controlOption),
         numberedSnippet(2, "Second", "2", keyG, controlOption), numberedSnippet(3, "Third", "3")}));
    struct Step {
        const char* name;
        qint64 rowID;
        bool chosen;
        std::vector<std::optional<QString>> conflicts;
        QString summary;
        QString footer;
        QString importTitle;
    };
    // The steps share one selection, so each starts from the choice the step before it left. The
    // second row loses its conflict only in the first step, where it is chosen and the first row
    // is not; once unchecked it keeps the conflict, even with the first row unchecked too. The
    // summary counts unchosen rows as well: after the first step it says 3 new while the footer
    // says 2 selected.
    const std::vector<Step> steps = {
        {"uncheck the first",
         0,
         false,
         {std::nullopt, std::nullopt, std::nullopt},
         QStringLiteral("3 new · 0 duplicates skipped · 0 conflicting shortcuts"),
         QStringLiteral("2 selected · 1 skipped"),
         QStringLiteral("Import 2 snippets")},
        {"check it again",
         0,
         true,
         {std::nullopt, QStringLiteral("First"), std::nullopt},
         QStringLiteral("2 new · 0 duplicates skipped · 1 conflicting shortcut"),
         QStringLiteral("3 selected · 0 skipped"),
         QStringLiteral("Import 3 snippets")},
        {"uncheck the second",
         1,
         false,
         {std::nullopt, QStringLiteral("First"), std::nullopt},
         QStringLiteral("2 new · 0 duplicates skipped · 1 conflicting shortcut"),
         QStringLiteral("2 selected · 1 skipped"),
         QStringLiteral("Import 2 snippets")},
        {"and the first",
         0,
         false,
         {std::nullopt, QStringLiteral("First"), std::nullopt},
         QStringLiteral("2 new · 0 duplicates skipped · 1 conflicting shortcut"),
         QStringLiteral("1 selected · 2 skipped"),
         QStringLiteral("Import 1 snippet")},
    };
    // All three rows start chosen. The conflict falls on the later of the two rows in file order,
    // and checking the first row again in the second step doesn't move it.
    EXPECT_EQ(conflictsOf(selection.rows()),
              (std::vector<std::optional<QString>>{std::nullopt, QStringLiteral("First"), std::nullopt}));
    EXPECT_EQ(selection.summary(), QStringLiteral("2 new · 0 duplicates skipped · 1 conflicting shortcut"));
    for (const Step& step : steps) {
        selection.setRowSelected(step.rowID, step.chosen);
        EXPECT_EQ(conflictsOf(selection.rows()), step.conflicts) << step.name;
        // Rows made afresh from the same preview, choice and library have to equal the ones the
        // selection holds, so the result can't depend on the toggles that led there.
        EXPECT_EQ(conflictsOf(ImportSelection::makeRows(selection.preview(), selection.selected(),
                                                        rig.fixture.store().snippets())),
                  step.conflicts)
            << step.name;
        EXPECT_EQ(selection.summary(), step.summary) << step.name;
        EXPECT_EQ(selection.footer(), step.footer) << step.name;
        EXPECT_EQ(selection.importTitle(), step.importTitle) << step.name;
    }
}

TEST(ImportSelectionRows, AToggleSeesTheLibraryAsItIsThen) {
    SelectionRig rig({});
    ImportSelection& selection =
        rig.select(ImportFiles::exportOf({numberedSnippet(1, "First", "1", keyG, controlOption)}));
    // The library gets the shortcut only after the file was read, when the row had no conflict.
    rig.fixture.store().setSnippets({numberedSnippet(5, "Mine", "m", keyG, controlOption)});
    // The row is chosen already, so this call leaves the choice as it was. It still has to work
    // out the conflicts again, which an early return for an unchanged choice would prevent.
    selection.setRowSelected(0, true);
    EXPECT_EQ(selection.rows()[0].conflict, QStringLiteral("Mine"));
}

TEST(ImportSelectionTexts, ExplanationSentences) {
    // The date in the explanation is written in the default locale, so it is fixed here to give
    // “May 9, 2026”. The default is global to the program, and the test ends by setting it to the
    // C locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* name;
        std::optional<double> exported;
        qint64 unbound;
        qint64 dropped;
        QString explanation;
    };
    const QString choose =
        QStringLiteral("Choose what to bring in; nothing is changed until you click Import.");
    // The date goes before the fixed sentence and the two counts after it, and a missing date or a
    // zero count adds nothing. The last two cases swap 1 and 2, which shows that each count picks
    // its own singular or plural.
    const std::vector<Case> cases = {
        {"bare list", std::nullopt, 0, 0, choose},
        {"export with a date", TransferFixture::wallTime, 0, 0,
         QStringLiteral("Exported on May 9, 2026. ") + choose},
        {"one unusable shortcut, two dropped fields", std::nullopt, 1, 2,
         choose +
             QStringLiteral(" 1 unusable shortcut will be imported without a shortcut. 2 unsupported extra "
                            "fields dropped.")},
        {"two unusable shortcuts, one dropped field", std::nullopt, 2, 1,
         choose +
             QStringLiteral(" 2 unusable shortcuts will be imported without a shortcut. 1 unsupported extra "
                            "field dropped.")},
    };
    for (const Case& c : cases) {
        SelectionRig rig({});
        // A preview without rows is enough, because the explanation tested here depends on these
        // three fields alone.
        ImportPreview preview;
        preview.exported = c.exported;
        preview.unbound = c.unbound;
        preview.droppedExtraFields = c.dropped;
        EXPECT_EQ(rig.select(preview).explanation(), c.explanation) << c.name;
    }
    QLocale::setDefault(QLocale::c());
}

TEST(ImportSelectionTexts, RowTextsAndTitle) {
    SelectionRig rig({});
    // The first snippet has neither a name nor a shortcut and so brings out both substitute texts;
    // the second has both.
    ImportSelection& selection = rig.select(ImportFiles::exportOf(
        {numberedSnippet(1, "", "untitled"), numberedSnippet(2, "Sign-off", "bye", keyG, controlOption)}));
    const QList<ImportPreview::Row>& rows = selection.rows();
    EXPECT_EQ(selection.title(), QStringLiteral("Import “in.json”"));
    EXPECT_EQ(ImportSelection::rowName(rows[0]), QStringLiteral("Untitled snippet"));
    EXPECT_EQ(ImportSelection::keycapText(rows[0]), QStringLiteral("No shortcut"));
    EXPECT_EQ(ImportSelection::keycapText(rows[1]), QStringLiteral("Ctrl+Alt+G"));
    EXPECT_EQ(ImportSelection::checkboxAccessibleLabel(rows[1]), QStringLiteral("Import Sign-off, New"));
}

TEST(ImportSelectionTexts, HistoryNotesFollowWhetherHistoryCanBeWritten) {
    const Snippet b = numberedSnippet(2, "B", "b");
    Snippet changed = b;
    changed.text = "b, changed";
    struct Case {
        const char* name;
        QStringList unreadable;
        QString noteStart;
        QString changedNote;
    };
    // History is stored apart from the snippets, so an unreadable versions.json changes the notes
    // while the import can still be previewed.
    const std::vector<Case> cases = {
        {"writable",
         {},
         QStringLiteral("History keeps your current text"),
         QStringLiteral("Your current text is kept in History.")},
        {"not writable",
         {QStringLiteral("versions.json")},
         QStringLiteral("History can't be written, so"),
         QStringLiteral("History can't be written, so your current text won't be kept.")},
    };
    for (const Case& c : cases) {
        SelectionRig rig({b}, c.unreadable);
        // The file has the library's snippet under the same number with another text, which makes
        // its row a changed one, the kind this note is about.
        ImportSelection& selection = rig.select(ImportFiles::exportOf({changed}));
        // Only the beginning is compared, so the rest of the sentence can be reworded without
        // touching this test.
        EXPECT_TRUE(selection.historyNote().startsWith(c.noteStart)) << c.name;
        ImportRowModel model(selection);
        EXPECT_EQ(
            model.index(0, ImportRowModel::statusColumn).data(ImportRowModel::changedNoteRole).toString(),
            c.changedNote)
            << c.name;
    }
}

TEST(ImportSelectionRows, AllDuplicatesChooseNothing) {
    const QList<Snippet> library = {numberedSnippet(1, "A", "a"), numberedSnippet(2, "B", "b")};
    SelectionRig rig(library);
    // The file repeats the library exactly, so both rows are duplicates, and duplicates start
    // unchosen.
    ImportSelection& selection = rig.select(ImportFiles::exportOf(library));
    ImportRowModel model(selection);
    EXPECT_EQ(selection.selectedCount(), 0);
    EXPECT_FALSE(selection.canImport());
    // With nothing chosen, apply() has to refuse by itself and not count on a disabled button.
    EXPECT_FALSE(selection.apply());
    EXPECT_EQ(selection.importTitle(), QStringLiteral("Import 0 snippets"));
    EXPECT_EQ(selection.footer(), QStringLiteral("0 selected · 2 skipped"));
    const QModelIndex check = model.index(0, ImportRowModel::snippetColumn);
    EXPECT_EQ(check.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_FALSE(model.flags(check) & Qt::ItemIsEnabled);
    // A view would look at the flags first and never get this far. The direct call shows that the
    // model itself turns down a tick on a duplicate.
    EXPECT_FALSE(model.setData(check, Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(selection.selectedCount(), 0);
}

TEST(ImportSelectionRows, TheTableTogglesTheChoice) {
    SelectionRig rig({});
    ImportSelection& selection =
        rig.select(ImportFiles::exportOf({numberedSnippet(1, "First", "1", keyG, controlOption),
                                          numberedSnippet(2, "Second", "2", keyG, controlOption)}));
    ImportRowModel model(selection);
    int changes = 0;
    // Counts the signals, since a view repaints only what dataChanged tells it about. One toggle
    // has to give exactly one signal, though it alters the status of the second row as well as the
    // check of the first.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    // Both indexes are kept across the toggle, so the model has to announce it as changed data; a
    // reset would make them invalid.
    const QModelIndex firstCheck = model.index(0, ImportRowModel::snippetColumn);
    const QModelIndex secondStatus = model.index(1, ImportRowModel::statusColumn);
    // The name is isolated so its own direction marks cannot reorder the sentence.
    EXPECT_EQ(secondStatus.data().toString(), QStringLiteral(u"Shortcut used by “\u2068First\u2069”"));
    EXPECT_EQ(secondStatus.data(ImportRowModel::statusColorRole).value<QColor>(), SystemColors::orange());

    ASSERT_TRUE(model.setData(firstCheck, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(firstCheck.data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
    EXPECT_EQ(secondStatus.data().toString(), QStringLiteral("New"));
    EXPECT_EQ(secondStatus.data(ImportRowModel::statusColorRole).value<QColor>(), SystemColors::green());
}

TEST(ImportSelectionRows, AReadOnlyLibraryImportsNothing) {
    SelectionRig rig({}, {QStringLiteral("snippets.json")});
    ASSERT_TRUE(rig.fixture.store().isReadOnly());
    // Built without the reader, from one snippet and an empty library, so the row is new and
    // therefore chosen.
    ImportPreview preview =
        ImportPreviewBuilder::buildImportPreview({numberedSnippet(1, "A", "a")}, {}, std::nullopt, false);
    ImportSelection& selection = rig.select(preview);
    EXPECT_EQ(selection.selectedCount(), 1);
    // A chosen row is not enough: a store that is read-only blocks the import too, both in the
    // question and in the attempt.
    EXPECT_FALSE(selection.canImport());
    EXPECT_FALSE(selection.apply());
}

} // namespace
