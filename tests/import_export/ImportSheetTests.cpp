/*
 * Works the import preview as a user does, with keys, clicks and a screen reader's actions, and
 * checks what is shown, painted and stored. A rig gets its library and its choice of file first;
 * beginImport then opens the preview, which the tests reach through the rig. The preview goes when
 * the import ends or is cancelled, so what was taken from it is good only until then. The tests
 * that go through light and dark change the palette of the whole application and set the standard
 * one again at the end.
 */
#include "import_export/ImportRowModel.h"
#include "import_export/ImportSelection.h"
#include "import_export/ImportSheet.h"
#include "import_export/ImportWindow.h"
#include "library/SnippetStore.h"
#include "tests/import_export/ImportFiles.h"
#include "tests/import_export/SnippetIORig.h"
#include "tests/support/DarkDesktopPalette.h"
#include "tests/support/LayoutAudit.h"
#include "tests/support/PaintedTextRecorder.h"
#include "tests/support/ScreenshotThemes.h"
#include "tests/support/WaitUntil.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr qint64 keyG = 5;
constexpr qint64 keyK = 40;
constexpr qint64 controlOption = Snippet::controlModifier | Snippet::optionModifier;

// The library and file of the screenshots: a new, a changed, a duplicate and two conflicting rows.
struct MixedImport {
    QList<Snippet> library = {numberedSnippet(1, "Greeting", "Hello there", keyG, controlOption),
                              numberedSnippet(2, "Address", "1 Main St"),
                              numberedSnippet(3, "Sign-off", "Best wishes")};
    // Number 2 is in the library with another text and so is changed, number 3 is the same and so
    // a duplicate, and 10 to 12 are unknown there. Number 11 asks for the shortcut that Greeting
    // has in the library, which puts it in conflict. Number 12 has no name, so the substitute name
    // is shown too.
    QList<Snippet> file = {numberedSnippet(10, "Meeting notes", "Agenda:", keyK, controlOption),
                           numberedSnippet(2, "Address", "2 High St, Springfield"),
                           numberedSnippet(3, "Sign-off", "Best wishes"),
                           numberedSnippet(11, "Greeting, formal", "Dear Sir or Madam,", keyG, controlOption),
                           numberedSnippet(12, "", "untitled text")};
};

// Opens the preview of the mixed import, as a sheet on the Snippets window or as a window of its own.
ImportWindow* openMixedImportPreview(SnippetIORig& rig, bool standalone) {
    const MixedImport mixed;
    rig.store().setSnippets(mixed.library);
    // These two calls decide between the sheet and the separate window, so they come before
    // beginImport, which opens the preview at once. The result can be null, and callers check it
    // before use.
    rig.setSnippetsWindowExists(!standalone);
    rig.showSnippetsWindow(!standalone);
    rig.chooseImportFile(QStringLiteral("Keyquill Snippets.json"), ImportFiles::exportOf(mixed.file));
    rig.io->beginImport(rig.store());
    return rig.io->previewWindow();
}

// Each test gets a rig of its own, so neither a library nor an open preview carries over to the
// next.
class ImportSheetTest : public testing::Test {
protected:
    // Opens the preview as a sheet on a visible Snippets window. The file has to be chosen before
    // beginImport, which uses that choice. The reference returned is valid while the fixture's rig
    // keeps the preview open.
    ImportWindow& openSheet(const QList<Snippet>& library, const QList<Snippet>& file,
                            const QString& name = QStringLiteral("in.json")) {
        rig.store().setSnippets(library);
        rig.showSnippetsWindow(true);
        rig.chooseImportFile(name, ImportFiles::exportOf(file));
        rig.io->beginImport(rig.store());
        EXPECT_NE(rig.io->previewWindow(), nullptr);
        return *rig.io->previewWindow();
    }

    SnippetIORig rig;
};

TEST_F(ImportSheetTest, ReturnImportsAndEscapeCancels) {
    struct Case {
        const char* name;
        Qt::Key key;
        qsizetype snippets;
    };
    // Return takes both new rows into the empty store, which makes 2 snippets, and Escape leaves
    // it at 0.
    for (const Case& c : {Case{"Return", Qt::Key_Return, 2}, Case{"Escape", Qt::Key_Escape, 0}}) {
        // Hides the fixture's rig on purpose of a clean start: the first case closes its preview
        // and fills its store, so the second needs another.
        SnippetIORig rig;
        rig.showSnippetsWindow(true);
        rig.chooseImportFile(
            QStringLiteral("in.json"),
            ImportFiles::exportOf({numberedSnippet(1, "A", "a"), numberedSnippet(2, "B", "b")}));
        rig.io->beginImport(rig.store());
        ImportWindow* window = rig.io->previewWindow();
        ASSERT_NE(window, nullptr) << c.name;
        // The table has the focus, so the keys have to get through to the sheet and not be used up
        // by the list.
        window->sheet().list().setFocus();
        // focusWidget() is null when no widget of the application has the focus, for example while
        // the window isn't active; the key then goes to the window itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, c.key);
        // Checked without waiting, so the preview has to be gone by the time the key press
        // returns.
        EXPECT_EQ(rig.io->previewWindow(), nullptr) << c.name;
        EXPECT_EQ(rig.store().snippets().size(), c.snippets) << c.name;
    }
}

TEST_F(ImportSheetTest, ClickingACheckBoxFollowsInTheCountsAndTheButton) {
    ImportWindow& window = openSheet({}, {numberedSnippet(1, "A", "a", keyG, controlOption),
                                          numberedSnippet(2, "B", "b", keyG, controlOption)});
    ImportSheet& sheet = window.sheet();
    QTableView& list = sheet.list();
    // The cell's rectangle is used for the click below, so the list has to be laid out and on
    // screen first.
    ASSERT_TRUE(waitUntil([&] { return list.isVisible(); }));
    EXPECT_EQ(sheet.importButton().text(), QStringLiteral("Import 2 snippets"));

    const QRect cell = list.visualRect(list.model()->index(0, 0));
    const int indicator = list.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &list);
    // Aims inside the check box and not at the middle of the cell. With an indicator 16 pixels
    // wide the point is 12 + 8 + 3 = 23 pixels from the cell's left edge. The rectangle is in
    // viewport coordinates, so the click goes to the viewport. If the place where the box is drawn
    // changes, this sum has to change with it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 12 + indicator / 2 + 3, cell.center().y()));
    EXPECT_EQ(sheet.model().selectedCount(), 1);
    EXPECT_EQ(sheet.importButton().text(), QStringLiteral("Import 1 snippet"));
    EXPECT_EQ(sheet.footerLabel().text(), QStringLiteral("1 selected · 1 skipped"));
    // Both rows count as new now: without the first row, the second no longer has a conflict.
    EXPECT_EQ(sheet.summaryLabel().text(),
              QStringLiteral("2 new · 0 duplicates skipped · 0 conflicting shortcuts"));

    // Set on the model and not by a click, which shows that the button follows the model whatever
    // changed it.
    sheet.model().setSelected({});
    EXPECT_FALSE(sheet.importButton().isEnabled());
    EXPECT_EQ(sheet.importButton().text(), QStringLiteral("Import 0 snippets"));

    // The check box has to pass its state on to the model, not just show it.
    sheet.option().setChecked(false);
    EXPECT_FALSE(sheet.model().clearConflicts());
}

TEST_F(ImportSheetTest, TextFromTheFileStaysPlain) {
    ImportWindow& window =
        openSheet({}, {numberedSnippet(1, "<b>bold</b>", "a")}, QStringLiteral("<b>x.json"));
    // A QLabel left at its default format guesses whether a text is rich text and would show `<b>`
    // as bold. Names from the file and the name of the file itself end up in labels, so each label
    // with text has to be set to plain.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    // The title has to be there with the tag spelled out; without this the loop above could pass
    // though no label showed the file's name.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->text() == QStringLiteral("Import “<b>x.json”");
    }));
}

TEST_F(ImportSheetTest, ManyRowsScrollInsideTheListBox) {
    QList<Snippet> file;
    for (int n = 1; n <= 40; ++n)
        file.append(numberedSnippet(n, QStringLiteral("Snippet %1").arg(n), "text"));
    ImportWindow& window = openSheet({}, file);
    QTableView& list = window.sheet().list();
    ASSERT_TRUE(waitUntil([&] { return list.isVisible(); }));
    // The limit is for the rows alone, so the header's height is taken off before comparing.
    EXPECT_LE(list.height() - list.horizontalHeader()->height(), ImportSheet::maximumListHeight);
    // A maximum above 0 means that the 40 rows don't fit and the rest can be reached by scrolling.
    EXPECT_GT(list.verticalScrollBar()->maximum(), 0);
}

// The text runs painted in one cell of the list, left to right on screen.
QList<PaintedTextRecorder::Run> paintedIn(QTableView& list, int row, int column) {
    // Paints the viewport onto a device that records the text drawn. The device has the viewport's
    // size, so the rectangle of a cell can be used on it unchanged.
    PaintedTextRecorder recorder(list.viewport()->size());
    list.viewport()->render(&recorder);
    return recorder.runsIn(list.visualRect(list.model()->index(row, column)));
}

// Keeps the order on screen, which can differ from the order of the characters when a part runs
// from right to left.
QString joinedText(const QList<PaintedTextRecorder::Run>& runs) {
    QString text;
    for (const PaintedTextRecorder::Run& run : runs)
        text += run.text;
    return text;
}

TEST_F(ImportSheetTest, ANameWithALineBreakIsOneLine) {
    ImportWindow& window = openSheet({}, {numberedSnippet(1, "First line\nsecond line", "a")});
    QTableView& list = window.sheet().list();
    ASSERT_TRUE(waitUntil([&] { return list.isVisible(); }));
    const QList<PaintedTextRecorder::Run> runs = paintedIn(list, 0, ImportRowModel::snippetColumn);
    ASSERT_FALSE(runs.isEmpty());
    // Runs at the same height are on one line. The check for “second” after the loop is needed as
    // well, since a name cut off at the line break would pass this one.
    for (const PaintedTextRecorder::Run& run : runs)
        EXPECT_EQ(run.position.y(), runs.first().position.y())
            << run.text.toStdString() << " on another line";
    EXPECT_TRUE(joinedText(runs).contains(QStringLiteral("second"))) << joinedText(runs).toStdString();
}

TEST_F(ImportSheetTest, ALongShortcutEndsInAnEllipsisAndIsReadWhole) {
    ImportWindow& window = openSheet(
        {}, {numberedSnippet(1, "Three", "a", keyK,
                             Snippet::controlModifier | Snippet::optionModifier | Snippet::shiftModifier)});
    QTableView& list = window.sheet().list();
    ASSERT_TRUE(waitUntil([&] { return list.isVisible(); }));
    const QModelIndex cell = list.model()->index(0, ImportRowModel::shortcutColumn);
    const QString whole = cell.data(Qt::DisplayRole).toString();
    // Three plus signs mean three modifiers and a key. The test stops if the text is shorter,
    // because the ellipsis below is expected only for a shortcut too long for its column.
    ASSERT_EQ(whole.count(QLatin1Char('+')), 3) << whole.toStdString();

    const QList<PaintedTextRecorder::Run> runs = paintedIn(list, 0, ImportRowModel::shortcutColumn);
    ASSERT_FALSE(runs.isEmpty());
    const QString painted = joinedText(runs);
    EXPECT_TRUE(painted.endsWith(QChar(0x2026))) << painted.toStdString();
    // QRect::right() is the last pixel inside, one less than left plus width. A cell from 100 with
    // a width of 80 has right() at 179, and a run may end at 180.
    EXPECT_LE(runs.last().position.x() + runs.last().width, list.visualRect(cell).right() + 1);

    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    QAccessibleInterface* accessibleCell = table->tableInterface()->cellAt(0, ImportRowModel::shortcutColumn);
    ASSERT_NE(accessibleCell, nullptr);
    // Shortening is a matter of painting only: the cell's accessible name still has to be the
    // whole shortcut.
    EXPECT_EQ(accessibleCell->text(QAccessible::Name), whole);
}

TEST_F(ImportSheetTest, TheCurrentRowMovesWithUpAndDownAndSpaceOrAScreenReadersToggleTicksIt) {
    ImportWindow& window = openSheet({}, {numberedSnippet(1, "One", "1"), numberedSnippet(2, "Two", "2"),
                                          numberedSnippet(3, "Three", "3")});
    window.activateWindow();
    // A widget has the focus only while its window is active, and activation can come late, so the
    // test waits for it before giving the list the focus.
    ASSERT_TRUE(waitUntil([&window] { return QApplication::activeWindow() == &window; }));
    QTableView& list = window.sheet().list();
    // Reads the ticks from the model, one for each row from top to bottom, so the steps below can
    // compare all rows at once and notice a change in the wrong one.
    const auto ticked = [&list] {
        QList<bool> rows;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            rows.append(list.model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>() ==
                        Qt::Checked);
        return rows;
    };
    ASSERT_EQ(ticked(), QList<bool>({true, true, true}));

    list.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list.hasFocus());
    // Getting the focus has to make the first row current, or the Down key would have no row to
    // start from.
    EXPECT_EQ(list.currentIndex().row(), 0);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentIndex().row(), 1);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(ticked(), QList<bool>({true, false, true}));
    // Up goes back to the first row, so Space unticks that one; Down and Space then tick the
    // second again.
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(ticked(), QList<bool>({false, false, true}));
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(ticked(), QList<bool>({false, true, true}));
    EXPECT_EQ(window.sheet().importButton().text(), QStringLiteral("Import 2 snippets"));

    // A screen reader's Toggle on any cell of a row does what a click on its check box does.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    // The third row is ticked at this point. The toggle on column 0 unticks it and the one on
    // column 2 ticks it again, hence the expected `column != 0`.
    for (int column : {0, 2}) {
        QAccessibleInterface* cell = table->tableInterface()->cellAt(2, column);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->actionInterface(), nullptr);
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(ticked(), QList<bool>({false, true, column != 0})) << column;
    }
    // The first row was unticked with the keys, so this toggle leaves all three ticked, and the
    // cell's own accessible state has to say so too.
    QAccessibleInterface* first = table->tableInterface()->cellAt(0, 0);
    first->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(ticked(), QList<bool>({true, true, true}));
    EXPECT_TRUE(first->state().checked);

    // Tab leaves the table instead of walking its cells.
    QTest::keyClick(&list, Qt::Key_Tab);
    EXPECT_FALSE(list.hasFocus());
}

TEST_F(ImportSheetTest, DirectionMarksInANameReorderNothingAfterIt) {
    // U+202E is the right-to-left override: what follows it is drawn backwards, so “exe.txt”
    // appears as “txt.exe”, until something ends its effect.
    const QString name = QStringLiteral("Invoice") + QChar(0x202E) + QStringLiteral("exe.txt");
    // The library's snippet has the shortcut that the file asks for, so its name is placed in the
    // middle of the status sentence of the file's row.
    ImportWindow& window = openSheet({numberedSnippet(1, name, "library text", keyG, controlOption)},
                                     {numberedSnippet(2, "Incoming", "file text", keyG, controlOption)});
    QTableView& list = window.sheet().list();
    ASSERT_TRUE(waitUntil([&] { return list.isVisible(); }));
    const QModelIndex status = list.model()->index(0, ImportRowModel::statusColumn);
    ASSERT_TRUE(
        status.data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("Shortcut used by")));

    // The name's override reverses the name itself but stops there: the closing quote is a run of its own,
    // drawn to the right of the name.
    const QList<PaintedTextRecorder::Run> runs = paintedIn(list, 0, ImportRowModel::statusColumn);
    // Finds the first run containing the text, or end() if there is none, so both results are
    // checked before they are used.
    const auto runWith = [&runs](const QString& text) {
        return std::find_if(runs.begin(), runs.end(),
                            [&text](const PaintedTextRecorder::Run& run) { return run.text.contains(text); });
    };
    const auto nameRun = runWith(QStringLiteral("txt"));
    const auto quoteRun = runWith(QStringLiteral("”"));
    ASSERT_TRUE(nameRun != runs.end() && quoteRun != runs.end()) << joinedText(runs).toStdString();
    EXPECT_NE(nameRun, quoteRun) << "the quote is reordered with the name: " << quoteRun->text.toStdString();
    EXPECT_GT(quoteRun->position.x(), nameRun->position.x());
}

TEST_F(ImportSheetTest, WholeAtItsSizeLightAndDark) {
    for (const bool dark : {false, true}) {
        for (const bool standalone : {false, true}) {
            // Set before the rig builds any widget, so the preview is created under the palette it
            // is checked with.
            QApplication::setPalette(dark ? darkDesktopPalette() : QApplication::style()->standardPalette());
            LayoutAudit audit;
            SnippetIORig rig;
            ImportWindow* window = openMixedImportPreview(rig, standalone);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
            // Showing the window can leave layout work in the event queue; it is done here, before
            // sizes and positions are audited.
            QCoreApplication::processEvents();
            const QStringList problems = audit.problems(window);
            EXPECT_TRUE(problems.isEmpty())
                << (standalone ? "window" : "sheet") << (dark ? " dark" : " light") << ":\n"
                << problems.join(QLatin1Char('\n')).toStdString();
        }
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// Pictures of the sheet and the stand-alone window for review, drawn as the program draws them, kept next to
// the test output.
TEST(ImportSheetPictures, SheetAndStandaloneWindow) {
    // KEYQUILL_SHOTS names the folder for the pictures; when it isn't set, they go to `shots`
    // under the current directory.
    const QString folder =
        qEnvironmentVariable("KEYQUILL_SHOTS", QDir::currentPath() + QStringLiteral("/shots"));
    QDir().mkpath(folder);
    for (const ScreenshotTheme& theme : screenshotThemes()) {
        // Comes before the rig for each theme, so that both previews are built in its colors.
        theme.apply();
        for (const bool standalone : {false, true}) {
            SnippetIORig rig;
            ImportWindow* window = openMixedImportPreview(rig, standalone);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
            const QString path =
                folder +
                QStringLiteral("/importui-%1-%2.png")
                    .arg(standalone ? QStringLiteral("standalone") : QStringLiteral("sheet"), theme.name);
            // grab() paints the widget into a pixmap, so other windows on the screen don't get
            // into the picture. A folder that couldn't be made shows up here as a failed save,
            // with the path.
            EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
            std::printf("import preview: %s\n", qPrintable(path));
        }
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

} // namespace
