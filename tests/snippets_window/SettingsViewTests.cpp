/*
 * Drives the Snippets window with simulated clicks and keys, and checks that the widgets, the list
 * state, the library and the status board agree. A test first fills the store, then calls build,
 * and shows the window when it needs focus, layout or clicks; the view and the model are used only
 * after build. Many tests run the same steps in list and table mode on one window, so each round
 * first puts back the state the last one changed. Tests of a read-only library make their own rig,
 * because the obstacle must be in the folder before the library opens.
 */
#include "controls/BrandFooter.h"
#include "library/StatusCenter.h"
#include "library/UnicodeText.h"
#include "snippets_window/EmptyStateOverlay.h"
#include "snippets_window/NoSelectionPlaceholder.h"
#include "snippets_window/SaveFailureButton.h"
#include "snippets_window/SaveStateView.h"
#include "snippets_window/SnippetDetail.h"
#include "snippets_window/SnippetRowActions.h"
#include "snippets_window/SnippetRowsModel.h"
#include "snippets_window/SnippetsFooter.h"
#include "snippets_window/SnippetsSidebar.h"
#include "snippets_window/SnippetsTablePane.h"
#include "snippets_window/SnippetsToolbar.h"
#include "tests/snippets_window/SnippetsWindowViewRig.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Key codes as a snippet stores them. The tests below expect 5 to be shown as G and 40 as K.
constexpr qint64 keyG = 5;
constexpr qint64 keyK = 40;
// The option modifier is shown as Alt and the command modifier as Super, so keyG with this value
// reads "Ctrl+Alt+G".
constexpr qint64 controlAlt = Snippet::controlModifier | Snippet::optionModifier;
constexpr qint64 shiftSuper = Snippet::shiftModifier | Snippet::commandModifier;

// Each test gets a fresh fixture and with it a rig of its own, so changes to the store or the
// window do not reach the next test.
class SettingsViewTest : public testing::Test, protected SnippetsWindowViewRig {
protected:
    // Looks the editor up on every call, because a change of selection replaces it. Null means
    // that no snippet is being edited; do not keep the pointer across a selection change.
    SnippetDetail* editor() const {
        return view->editorArea() ? view->editorArea()->findChild<SnippetDetail*>() : nullptr;
    }
    // Empty both when there is no editor and when the name is empty. Where that difference
    // matters, check editor() as well.
    QString shownName() const { return editor() ? editor()->nameField().text() : QString(); }
    // The labels the library file holds once its pending save has run.
    QStringList labelsOnDisk() {
        // Moves the scheduler on by the full debounce time, so the pending save runs now instead
        // of after a real wait.
        scheduler.advance(SnippetStore::saveDebounce);
        QFile file(pathOf(QStringLiteral("snippets.json")));
        // A file that does not open is decoded as empty bytes, and a library that does not decode
        // gives no labels. Either way the comparison in the test fails instead of the helper
        // crashing.
        const auto library = SnippetStore::decodeLibrary(
            file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), nullptr);
        QStringList labels;
        // Both arms of the condition give a temporary list, which the loop keeps alive until it
        // ends.
        for (const Snippet& snippet : library ? library->snippets : QList<Snippet>())
            labels.append(snippet.label);
        return labels;
    }
};

TEST_F(SettingsViewTest, ClicksAndArrowKeysSelectWhatTheyHighlightAndDeleteRemovesIt) {
    const Snippet one = addSnippet(QStringLiteral("One"), QStringLiteral("1"));
    const Snippet two = addSnippet(QStringLiteral("Two"), QStringLiteral("2"));
    const Snippet three = addSnippet(QStringLiteral("Three"), QStringLiteral("3"));
    build();
    for (const SnippetListState::ViewMode mode :
         {SnippetListState::ViewMode::list, SnippetListState::ViewMode::table}) {
        SCOPED_TRACE(mode == SnippetListState::ViewMode::list ? "list" : "table");
        // The list round deletes Three, so the table round needs all three snippets put back.
        store->setSnippets({one, two, three});
        // Without a selection, the click on Two below has to make one and cannot pass on what the
        // round before left selected.
        model->list().setSelectedID(std::nullopt);
        model->list().setViewMode(mode);
        showWindow();
        // The rows of the new mode may become visible only after some turns of the event loop, and
        // clicks need them in place.
        ASSERT_TRUE(waitUntil([&] { return rowsView()->isVisible(); }));

        clickRow(two);
        EXPECT_EQ(model->list().selectedID(), two.id);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Two"));
        EXPECT_EQ(shownName(), QStringLiteral("Two"));

        QTest::keyClick(rowsView(), Qt::Key_Down);
        EXPECT_EQ(model->list().selectedID(), three.id);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Three"));
        EXPECT_EQ(shownName(), QStringLiteral("Three"));
        // Two steps up lead from Three over Two to One.
        QTest::keyClick(rowsView(), Qt::Key_Up);
        QTest::keyClick(rowsView(), Qt::Key_Up);
        EXPECT_EQ(model->list().selectedID(), one.id);
        EXPECT_EQ(shownName(), QStringLiteral("One"));

        // Delete removes the row the user sees selected, in the library and in its file.
        clickRow(three);
        // Three is the last row, so no row moves up into its place and the selection falls back to
        // Two, the new last row.
        QTest::keyClick(rowsView(), Qt::Key_Delete);
        EXPECT_EQ(labelsOnDisk(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
        EXPECT_EQ(model->list().selectedID(), two.id);
        EXPECT_EQ(shownName(), QStringLiteral("Two"));
    }
}

// The editor of the snippet left behind goes without building one for the newly selected snippet: a second
// editor would cost the selection its speed and could take the new snippet's focus.
TEST_F(SettingsViewTest, ASelectionBuildsOneEditorForTheNewSnippet) {
    const Snippet one = addSnippet(QStringLiteral("One"), QStringLiteral("1"));
    const Snippet two = addSnippet(QStringLiteral("Two"), QStringLiteral("2"));
    build();
    for (const SnippetListState::ViewMode mode :
         {SnippetListState::ViewMode::list, SnippetListState::ViewMode::table}) {
        SCOPED_TRACE(mode == SnippetListState::ViewMode::list ? "list" : "table");
        model->list().setViewMode(mode);
        showWindow();
        ASSERT_TRUE(waitUntil([&] { return rowsView()->isVisible(); }));
        clickRow(one);
        // Destroys the editors that earlier selections queued for deletion, so none of them is
        // counted below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // No deferred deletion is run after this key press. The editor of One may therefore still
        // be a child of the window, which is the state in which it could wrongly rebuild itself
        // for Two.
        QTest::keyClick(rowsView(), Qt::Key_Down);
        ASSERT_EQ(model->list().selectedID(), two.id);
        // Counts editors by the name they show rather than all editors, since one for One may
        // still be waiting to be deleted.
        qsizetype editorsOfTwo = 0;
        for (SnippetDetail* detail : window->findChildren<SnippetDetail*>())
            editorsOfTwo += detail->nameField().text() == QStringLiteral("Two") ? 1 : 0;
        EXPECT_EQ(editorsOfTwo, 1);
    }
}

// Ctrl+click on the highlighted row takes its highlight away: then no snippet is selected, the placeholder
// shows, and Delete removes nothing.
TEST_F(SettingsViewTest, ControlClickOnTheSelectedRowSelectsNothingAndDeleteThenRemovesNothing) {
    const Snippet one = addSnippet(QStringLiteral("One"), QStringLiteral("1"));
    const Snippet two = addSnippet(QStringLiteral("Two"), QStringLiteral("2"));
    build();
    // Reads the labels from the store in memory, so a wrong deletion shows at once without waiting
    // for a save.
    const auto labels = [&] {
        QStringList shown;
        for (const Snippet& snippet : store->snippets())
            shown.append(snippet.label);
        return shown;
    };
    for (const SnippetListState::ViewMode mode :
         {SnippetListState::ViewMode::list, SnippetListState::ViewMode::table}) {
        SCOPED_TRACE(mode == SnippetListState::ViewMode::list ? "list" : "table");
        store->setSnippets({one, two});
        model->list().setViewMode(mode);
        showWindow();
        ASSERT_TRUE(waitUntil([&] { return rowsView()->isVisible(); }));
        clickRow(two);
        // Makes sure there is an editor to lose; otherwise the checks after the Ctrl+click could
        // pass without testing anything.
        ASSERT_EQ(shownName(), QStringLiteral("Two"));

        clickRow(two, Qt::ControlModifier);
        // The view's highlight and the model's selected ID are separate states, so both are
        // checked: clearing only one would leave Delete acting on a row the user does not see
        // selected.
        EXPECT_TRUE(rowsView()->selectionModel()->selectedIndexes().isEmpty());
        EXPECT_EQ(model->list().selectedID(), std::nullopt);
        EXPECT_EQ(editor(), nullptr);
        // The placeholder itself takes the editor's place as the editor area, rather than lying
        // over it.
        EXPECT_EQ(view->editorArea(), view->placeholder());
        EXPECT_EQ(view->placeholder()->title(), QStringLiteral("No snippet selected"));
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Snippets"));

        // A view can keep a current row without a selected one after a Ctrl+click. This key press
        // shows that Delete goes by the selection and not by the current row.
        QTest::keyClick(rowsView(), Qt::Key_Delete);
        EXPECT_EQ(labels(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));

        // An ordinary click afterwards has to select again, so the empty selection is no dead end.
        clickRow(one);
        EXPECT_EQ(model->list().selectedID(), one.id);
        EXPECT_EQ(shownName(), QStringLiteral("One"));
    }
}

TEST_F(SettingsViewTest, ThePlaceholdersSaveProblemOpensTheLibraryAlert) {
    build();
    showWindow();
    // The same view serves before and after the error: it changes its form in place, so the
    // pointer stays good for the whole test.
    SaveStateView* line = view->placeholder()->saveStateView();
    EXPECT_EQ(line->shownText(), QStringLiteral("Saved automatically"));
    // Setting the error on the board is the only step taken; the line has to follow by itself.
    board.setLastError(QStringLiteral("The library file could not be read."));
    EXPECT_EQ(line->form(), SaveStateView::Form::failure);
    EXPECT_EQ(line->shownText(), QStringLiteral("Library needs attention — click for details"));
    SaveFailureButton& button = line->failureButton();
    // The button needs a real size before its centre can be mapped into the window and clicked.
    ASSERT_TRUE(waitUntil([&] { return button.isVisible() && button.width() > 0; }));
    // A real click where the user sees the text, as the pointer reaches it.
    QWidget* under = window->childAt(button.mapTo(window.get(), button.rect().center()));
    // The widget found may be a child of the button, which is just as good. Anything else lies
    // over the button and would take the user's click.
    EXPECT_TRUE(under == &button || button.isAncestorOf(under))
        << (under ? under->metaObject()->className() : "nothing");
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    // Stops the test here if no alert was shown, because the next lines read the first entry.
    ASSERT_EQ(snippets->alerts.shown.size(), 1);
    EXPECT_EQ(snippets->alerts.shown[0].alert.messageText, QStringLiteral("Snippet library"));
    EXPECT_EQ(snippets->alerts.shown[0].alert.informativeText,
              QStringLiteral("The library file could not be read."));
}

TEST_F(SettingsViewTest, NewSnippetSelectsItAndPutsTheFocusInItsName) {
    // The ways to ask for a new snippet. Each has to end in the same state: snippet added, row
    // selected, name focused.
    enum class Way { keys, toolbar, placeholder };
    struct Case {
        const char* name;
        SnippetListState::ViewMode mode;
        Way way;
    };
    const std::vector<Case> cases = {
        {"Ctrl+N in the list", SnippetListState::ViewMode::list, Way::keys},
        {"toolbar in the list", SnippetListState::ViewMode::list, Way::toolbar},
        {"placeholder in the list", SnippetListState::ViewMode::list, Way::placeholder},
        {"Ctrl+N in the table", SnippetListState::ViewMode::table, Way::keys},
        {"toolbar in the table", SnippetListState::ViewMode::table, Way::toolbar},
    };
    const Snippet one = addSnippet(QStringLiteral("One"), QStringLiteral("1"));
    const Snippet two = addSnippet(QStringLiteral("Two"), QStringLiteral("2"));
    build();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Drops the snippet the case before added, so the count of three below holds in every
        // round.
        store->setSnippets({one, two});
        model->list().setSelectedID(std::nullopt);
        model->list().setViewMode(row.mode);
        showWindow();
        // A widget reports focus only while its window is active, so being visible is not enough
        // for the checks below.
        ASSERT_TRUE(waitUntil([&] { return rowsView()->isVisible() && window->isActiveWindow(); }));
        // The placeholder's button can be clicked only while nothing is selected. The other ways
        // start with Two selected, to show that the new snippet takes the selection over.
        if (row.way != Way::placeholder) {
            clickRow(two);
            ASSERT_EQ(model->list().selectedID(), two.id);
        }
        switch (row.way) {
        case Way::keys:
            QTest::keyClick(rowsView(), Qt::Key_N, Qt::ControlModifier);
            break;
        case Way::toolbar:
            QTest::mouseClick(view->toolbar()->newSnippetButton(), Qt::LeftButton);
            break;
        case Way::placeholder:
            QTest::mouseClick(view->placeholder()->addButton(), Qt::LeftButton);
            break;
        }
        ASSERT_EQ(store->snippets().size(), 3);
        // A new snippet goes to the end of the store's list, so the last entry is the one just
        // made.
        const QUuid made = store->snippets().last().id;
        EXPECT_EQ(model->list().selectedID(), made);
        // The focus may arrive some turns of the event loop after the click or key, hence the
        // wait. On failure the message names the widget that has it.
        ASSERT_TRUE(waitUntil([&] { return editor() && editor()->nameField().hasFocus(); }))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "no focus");
        // Checked a second time because the wait let further events run, and none of them may move
        // the selection.
        EXPECT_EQ(model->list().selectedID(), made);
        // The highlight in the view must agree with the model: exactly one row, and it belongs to
        // the new snippet.
        const QModelIndexList shown = rowsView()->selectionModel()->selectedRows();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(view->rows().snippetAt(shown.first().row())->id, made);
        // Typing names the new snippet.
        QTest::keyClicks(&editor()->nameField(), QStringLiteral("Three"));
        // The whole text has to equal what was typed, so the field must start out empty or with
        // its text selected.
        EXPECT_EQ(editor()->nameField().text(), QStringLiteral("Three"));
    }
}

TEST_F(SettingsViewTest, FocusAfterAShortcutSearchDependsOnHowItEndedAndOnTheFilter) {
    // Where the focus should land once the search is over; chip means the filter button inside the
    // chip.
    enum class Expected { findButton, chip, list };
    struct Case {
        const char* name;
        RecordingEndReason reason;
        bool filterBefore;
        Expected focus;
        bool filterAfter;
    };
    // A capture leaves a filter in every case, while escape and a move of focus leave the filter
    // as it was. After escape or a capture the focus goes to the chip if there is a filter and to
    // the find button if not. When the user moved the focus to the list, it stays there.
    const std::vector<Case> cases = {
        {"escape without a filter", RecordingEndReason::escape, false, Expected::findButton, false},
        {"escape keeps an earlier filter", RecordingEndReason::escape, true, Expected::chip, true},
        {"capture", RecordingEndReason::capture, false, Expected::chip, true},
        {"capture replaces a filter", RecordingEndReason::capture, true, Expected::chip, true},
        {"focus moved to the list", RecordingEndReason::focusTransfer, false, Expected::list, false},
        {"focus moved with a filter", RecordingEndReason::focusTransfer, true, Expected::list, true},
    };
    addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello"), keyG, controlAlt);
    build();
    showWindow();
    FindByShortcutControls& controls = view->findControls();
    QListView* list = view->sidebar()->list();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Set anew for each case, because the filter from the case before would otherwise carry
        // over.
        model->list().setShortcutFilter(
            row.filterBefore ? std::optional(SnippetListState::ShortcutFilter{keyG, controlAlt})
                             : std::nullopt);
        controls.findButton()->click();
        ASSERT_TRUE(model->list().findingShortcut());
        // The search has to bring up a recorder; the cases below call it directly.
        ASSERT_TRUE(recorder);
        // The chip shows during the search even without a filter.
        EXPECT_TRUE(controls.chip()->isVisible());
        switch (row.reason) {
        case RecordingEndReason::escape:
            recorder->pressEscape();
            break;
        case RecordingEndReason::capture:
            // Uses a different combination from the earlier filter, so the capture brings a new
            // value in.
            recorder->capture(keyK, shiftSuper);
            break;
        case RecordingEndReason::focusTransfer:
            // Nothing tells the recorder to stop here: taking the focus away is what ends the
            // search.
            list->setFocus(Qt::MouseFocusReason);
            break;
        }
        EXPECT_FALSE(model->list().findingShortcut());
        // The three widgets have different types, so each is cast to the common base to make the
        // conditional expression valid.
        QWidget* expected = row.focus == Expected::findButton ? static_cast<QWidget*>(controls.findButton())
                            : row.focus == Expected::chip     ? static_cast<QWidget*>(controls.filterButton())
                                                              : static_cast<QWidget*>(list);
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == expected; }))
            << "focus is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nothing");
        EXPECT_EQ(model->list().shortcutFilter().has_value(), row.filterAfter);
        EXPECT_EQ(controls.chip()->isVisible(), row.filterAfter);
        // The recorder may be gone or merely hidden after the search; both are accepted.
        EXPECT_FALSE(recorder && recorder->isVisible());
    }
}

TEST_F(SettingsViewTest, TheChipNamesTheFilterAndClearingItListsEverythingAndFocusesFind) {
    addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello"), keyG, controlAlt);
    addSnippet(QStringLiteral("Sign-off"), QStringLiteral("Bye"));
    build();
    showWindow();
    FindByShortcutControls& controls = view->findControls();
    controls.findButton()->click();
    // Neither snippet uses this combination, so the list becomes empty and the overlay can report
    // the shortcut as free.
    recorder->capture(keyK, shiftSuper);
    EXPECT_EQ(controls.filterButton()->text(), QStringLiteral("Shift+Super+K"));
    EXPECT_EQ(controls.filterButton()->accessibleName(),
              QStringLiteral("Clear shortcut filter Shift+Super+K"));
    EXPECT_EQ(view->sidebar()->overlay()->title(), QStringLiteral("No snippet uses Shift+Super+K"));
    EXPECT_EQ(view->sidebar()->overlay()->detail(), QStringLiteral("This shortcut is free."));
    // Drops the announcements made by the search, so the check below sees only what clearing the
    // filter says.
    snippets->announcements.clear();
    controls.filterButton()->click();
    EXPECT_FALSE(model->list().shortcutFilter().has_value());
    EXPECT_EQ(view->rows().rowCount(), 2);
    EXPECT_EQ(snippets->announcements, QStringList{QStringLiteral("2 matching snippets")});
    // The clicked button disappears together with its chip, so the focus needs a new place that is
    // still visible.
    EXPECT_EQ(QApplication::focusWidget(), controls.findButton());
    EXPECT_FALSE(controls.chip()->isVisible());
}

// A reader walks the list item by item: one item for each snippet, read by its name, and none besides.
TEST_F(SettingsViewTest, TheListIsReadAsOneItemPerSnippet) {
    addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello"), keyG, controlAlt);
    addSnippet(QStringLiteral("Address"), QStringLiteral("Main Street"));
    build();
    showWindow();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->sidebar()->list());
    ASSERT_NE(list, nullptr);
    // Anything extra the view offers to a reader, such as a header or a cell of another column,
    // would raise this count.
    ASSERT_EQ(list->childCount(), 2);
    QStringList names;
    for (int index = 0; index < list->childCount(); ++index)
        names.append(list->child(index)->text(QAccessible::Name));
    // Sorting makes the positions known whatever order the list uses: Address first, then
    // Greeting.
    names.sort();
    // The comma shows that the label comes first and that more, such as the shortcut, follows it.
    EXPECT_TRUE(names.at(0).startsWith(QStringLiteral("Address,"))) << names.join(u'|').toStdString();
    EXPECT_TRUE(names.at(1).startsWith(QStringLiteral("Greeting,"))) << names.join(u'|').toStdString();
    ASSERT_NE(list->tableInterface(), nullptr);
    // The model behind the list has several columns for the table; a reader of the list should
    // meet just one.
    EXPECT_EQ(list->tableInterface()->columnCount(), 1);
}

TEST_F(SettingsViewTest, EachNameHeaderClickTogglesTheOrderAndWritesTheKey) {
    // The names are chosen so that the orders differ. Created order gives 10 then 2, as would
    // plain text comparison, since "1" sorts before "2". Only comparing the digits as numbers puts
    // "item 2" first.
    addSnippet(QStringLiteral("item 10"), QStringLiteral("b"));
    addSnippet(QStringLiteral("item 2"), QStringLiteral("a"));
    build();
    model->list().setViewMode(SnippetListState::ViewMode::table);
    showWindow();
    QHeaderView* header = view->tablePane()->table()->horizontalHeader();
    struct Step {
        const char* after;
        const char* stored;
        QStringList names;
        bool indicator;
    };
    // Clicks alternate between two orders. The arrow shows only for the alphabetical one, because
    // created order does not belong to any column.
    const std::vector<Step> steps = {
        {"first click", "alphabetical", {"item 2", "item 10"}, true},
        {"second click", "created", {"item 10", "item 2"}, false},
        {"third click", "alphabetical", {"item 2", "item 10"}, true},
    };
    EXPECT_FALSE(header->isSortIndicatorShown());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.after);
        // The key is written on every click, so a value removed behind the window's back comes back.
        snippets->defaults.remove(SnippetListState::sortOrderKey);
        // Ten pixels into the section keeps the click away from its border, where a press would
        // start a resize.
        const int x = header->sectionViewportPosition(SnippetRowsModel::nameColumn) + 10;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        EXPECT_EQ(snippets->defaults.value(SnippetListState::sortOrderKey).toString(),
                  QString::fromUtf8(step.stored));
        QStringList names;
        for (int row = 0; row < view->rows().rowCount(); ++row)
            names.append(view->rows().index(row, SnippetRowsModel::nameColumn).data().toString());
        EXPECT_EQ(names, step.names);
        EXPECT_EQ(header->isSortIndicatorShown(), step.indicator);
    }
    // The other headers do not sort.
    snippets->defaults.remove(SnippetListState::sortOrderKey);
    // The key was removed just before, so any write caused by this click would make it appear
    // again.
    const int text = header->sectionViewportPosition(SnippetRowsModel::textColumn) + 10;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(text, header->height() / 2));
    EXPECT_FALSE(snippets->defaults.contains(SnippetListState::sortOrderKey));
    // The third click above left the order alphabetical, and the click on the Text header must not
    // change that.
    EXPECT_EQ(model->list().sortOrder(), SnippetListState::SortOrder::alphabetical);
}

TEST_F(SettingsViewTest, ColumnsStayWithinTheirWidthLimits) {
    build();
    model->list().setViewMode(SnippetListState::ViewMode::table);
    showWindow();
    QHeaderView* header = view->tablePane()->table()->horizontalHeader();
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        // The limits are looked up by column number, so the array has to keep the same order as
        // the columns of the model.
        const SnippetsTablePane::ColumnWidth limits = SnippetsTablePane::columnWidths[column];
        // The Text column takes what the others leave of the table's width.
        if (column != SnippetRowsModel::textColumn) {
            EXPECT_EQ(header->sectionSize(column), limits.ideal);
        }
        // Asks for 30 pixels less than allowed and, below, 300 more than allowed. The size is read
        // straight after each call, so the limit has to be applied at once and not on a later
        // event.
        header->resizeSection(column, limits.minimum - 30);
        EXPECT_EQ(header->sectionSize(column), limits.minimum);
        header->resizeSection(column, limits.maximum + 300);
        EXPECT_EQ(header->sectionSize(column), limits.maximum);
    }
}

TEST_F(SettingsViewTest, DeleteKeyAndRowMenuDeleteAndDuplicateInAWritableLibrary) {
    addSnippet(QStringLiteral("One"), QStringLiteral("1"));
    const Snippet two = addSnippet(QStringLiteral("Two"), QStringLiteral("2"));
    addSnippet(QStringLiteral("Three"), QStringLiteral("3"));
    build();
    showWindow();
    model->list().setSelectedID(two.id);
    QListView* list = view->sidebar()->list();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(store->snippets().size(), 2);
    // Two was at index 1 and Three has moved up into its place, so the selection lands on Three.
    EXPECT_EQ(model->list().selectedID(), store->snippets()[1].id);
    EXPECT_EQ(undo->undoActionName(), QStringLiteral("Delete Snippet"));
    // The menu builds its text from the name of the undo action, so both have to change with the
    // deletion.
    EXPECT_EQ(menuBar->undoAction()->text(), QStringLiteral("Undo Delete Snippet"));

    SnippetRowActions actions(*model);
    // The menu is made without a parent, so the caller owns it and the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(actions.rowMenu(store->snippets()[0], nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Delete"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Duplicate"));
    // The first snippet is duplicated, yet its copy is found at the end of the list and not right
    // behind it.
    menu->actions()[1]->trigger();
    ASSERT_EQ(store->snippets().size(), 3);
    EXPECT_EQ(store->snippets().back().label, QStringLiteral("One copy"));
}

// The placeholder's Add snippet is filled with the accent colour while it works; in a library that cannot be
// written it is drawn as a disabled button, grey.
TEST(SettingsViewReadOnlyTest, ThePlaceholdersAddButtonLooksDisabledInAReadOnlyLibrary) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        // The library stays closed until the obstacle is in place, because opening it is what
        // decides whether it can be written.
        SnippetsWindowViewRig rig({.openAtOnce = false});
        if (readOnly) {
            // A folder with the name of the library file cannot be read as a file, which leaves
            // the library read-only.
            ASSERT_TRUE(QDir(rig.folder.path()).mkdir(QStringLiteral("snippets.json")));
        }
        rig.open();
        // Confirms that the setup worked, so a button in the wrong state is not mistaken for a
        // failed setup.
        ASSERT_EQ(rig.store->isReadOnly(), readOnly);
        rig.build();
        rig.showWindow();
        QPushButton* add = rig.view->placeholder()->addButton();
        ASSERT_TRUE(add->isVisible());
        EXPECT_EQ(add->isEnabled(), !readOnly);
        const QImage drawn = add->grab().toImage();
        // Its most colourful pixel: the accent fill, or the grey of a disabled button.
        float saturation = 0;
        // Takes the highest saturation of all pixels, from 0 for grey to 1 for a pure colour. One
        // colourful pixel is enough to fail the read-only case, and the gap between the limits
        // 0.15 and 0.3 leaves room for slight tints.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                saturation = std::max(saturation, drawn.pixelColor(x, y).hsvSaturationF());
        if (readOnly) {
            EXPECT_LT(saturation, 0.15);
        } else {
            EXPECT_GT(saturation, 0.3);
        }
    }
}

TEST(SettingsViewReadOnlyTest, DeleteAndTheRowMenuDoNothingInAReadOnlyLibrary) {
    SnippetsWindowViewRig rig({.openAtOnce = false});
    // A library path that cannot be read as a file keeps the library read-only.
    ASSERT_TRUE(QDir(rig.folder.path()).mkdir(QStringLiteral("snippets.json")));
    rig.open();
    ASSERT_TRUE(rig.store->isReadOnly());
    // The store still takes the snippet in memory, which gives the deletions below something they
    // could remove.
    const Snippet kept = rig.addSnippet(QStringLiteral("Kept"), QStringLiteral("text"));
    rig.build();
    rig.showWindow();
    rig.model->list().setSelectedID(kept.id);
    // Both views are tried, whichever the current mode shows. The list is typed with their common
    // base class, because the two pointers have different types.
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{
             rig.view->sidebar()->list(), rig.view->tablePane()->table()}) {
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Delete);
    }
    // The action is picked by its position in the menu, so adding or moving entries before it
    // changes what is triggered here.
    rig.menuBar->editActions()[3]->trigger();
    EXPECT_EQ(rig.store->snippets().size(), 1);
    SnippetRowActions actions(*rig.model);
    std::unique_ptr<QMenu> menu(actions.rowMenu(kept, nullptr));
    // Delete and Duplicate both change the library, so neither may be enabled.
    for (QAction* action : menu->actions()) {
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_FALSE(action->isEnabled());
    }
    EXPECT_FALSE(rig.view->newSnippetAction()->isEnabled());
    EXPECT_FALSE(rig.view->placeholder()->addButton()->isEnabled());
}

TEST_F(SettingsViewTest, TheFooterShowsPermissionFailuresOrReadinessWithTheUnsavedCount) {
    // One state of the board and the store, with the status the footer should show for it.
    struct Case {
        const char* name;
        bool permission;
        QSet<QUuid> conflicted;
        bool draft;
        SnippetsFooter::StatusForm form;
        QString text;
    };
    const Snippet greeting =
        addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello"), keyG, controlAlt);
    const Snippet other = addSnippet(QStringLiteral("Other"), QStringLiteral("Text"), keyK, shiftSuper);
    build();
    // Permission comes first: the first two cases have the same two conflicts, but they are
    // reported only once permission is granted. The number in each text is counted, two conflicted
    // IDs giving "2 shortcuts" and one draft giving "1 with unsaved changes".
    const std::vector<Case> cases = {
        {"permission off outranks failures",
         false,
         {greeting.id, other.id},
         false,
         SnippetsFooter::StatusForm::permissionOff,
         "Paste permission off"},
        {"failures",
         true,
         {greeting.id, other.id},
         false,
         SnippetsFooter::StatusForm::registrationFailures,
         "2 shortcuts couldn't register"},
        {"ready with a draft",
         true,
         {},
         true,
         SnippetsFooter::StatusForm::ready,
         "Ready to paste \u00B7 1 with unsaved changes"},
    };
    SnippetsFooter* footer = view->sidebar()->footer();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // All three inputs are set in every round, since the board and the store keep their values
        // from one case to the next.
        board.setAccessibilityGranted(row.permission);
        board.setConflictedSnippetIDs(row.conflicted);
        // An empty optional takes the draft away again, so a case without a draft really has none.
        store->setDraft(row.draft ? std::optional(QStringLiteral("Hello there")) : std::nullopt, greeting.id,
                        true);
        EXPECT_EQ(footer->statusForm(), row.form);
        EXPECT_EQ(footer->statusText(), row.text);
        // Only a missing permission can be acted on from the footer, so only that status works as
        // a button.
        EXPECT_EQ(footer->isStatusButton(), row.form == SnippetsFooter::StatusForm::permissionOff);
        // The problem states explain themselves in a tooltip; the ready state has none.
        EXPECT_EQ(footer->statusLabel()->toolTip().isEmpty(), row.form == SnippetsFooter::StatusForm::ready);
        EXPECT_EQ(footer->countText(), QStringLiteral("2 snippets"));
    }
    int opened = 0;
    board.setAccessibilityGranted(false);
    // Replaces the footer's action with a counter, so the click can be checked without opening any
    // system settings.
    footer->openAccessibilitySettings = [&] { ++opened; };
    QTest::mouseClick(footer->statusLabel(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    board.setAccessibilityGranted(true);
    // With the permission back the label is plain text again, so this click must not raise the
    // count to 2.
    QTest::mouseClick(footer->statusLabel(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

// A status wrapped over more lines than the bar holds (the narrow sidebar of a window at its minimum size, a
// wide font) makes the footer taller rather than cut its lines.
TEST_F(SettingsViewTest, TheFooterGrowsToHoldAStatusWrappedOverMoreLinesThanItsBarHolds) {
    const Snippet greeting = addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello"));
    build();
    model->list().setViewMode(SnippetListState::ViewMode::list);
    showWindow();
    // The draft adds the note about unsaved changes, which makes the status long enough to wrap.
    store->setDraft(QStringLiteral("Hello there"), greeting.id, true);
    SnippetsFooter* footer = view->sidebar()->footer();
    QLabel* status = footer->statusLabel();
    QFont wide = status->font();
    // The larger font and the smallest window together force more lines than the bar has room for.
    wide.setPointSizeF(wide.pointSizeF() * 1.5);
    status->setFont(wide);
    window->resize(window->minimumSizeHint());
    const auto linesShown = [&] {
        // The label must be at least as tall as its text needs at the current width. The footer's
        // bottom edge must also still meet the sidebar's, so the extra height goes upwards and is
        // not cut off below.
        return status->height() >= status->heightForWidth(status->width()) &&
               footer->geometry().bottom() == view->sidebar()->rect().bottom();
    };
    ASSERT_TRUE(waitUntil([&] { return status->isVisible() && linesShown(); }))
        << status->width() << "x" << status->height() << ", its lines need "
        << status->heightForWidth(status->width());
    // Shows that the footer really grew; without this the test would also pass if the text had
    // fitted the normal bar.
    EXPECT_GT(footer->size().height(), SnippetsFooter::height);
}

TEST_F(SettingsViewTest, TheOverlayExplainsAnEmptyList) {
    addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello"), keyG, controlAlt);
    build();
    showWindow();
    struct Case {
        const char* name;
        QString search;
        std::optional<SnippetListState::ShortcutFilter> filter;
        QString title;
        QString detail;
    };
    // Empty title and detail mean that there is nothing to explain. A search without matches gets
    // the general message, and a shortcut is called free only if no snippet has it: with "zebra"
    // typed, Ctrl+Alt+G hides the greeting but is still taken.
    const std::vector<Case> cases = {
        {"rows listed", "", std::nullopt, "", ""},
        {"a search without matches", "zebra", std::nullopt, "No matching snippets", ""},
        {"a free shortcut", "", SnippetListState::ShortcutFilter{keyK, controlAlt},
         "No snippet uses Ctrl+Alt+K", "This shortcut is free."},
        // The filter's combination is in use, only the search hides it.
        {"a used shortcut under a search", "zebra", SnippetListState::ShortcutFilter{keyG, controlAlt},
         "No matching snippets", ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The filter and the search text are both set in each round, so neither is left over from
        // the case before.
        model->list().setShortcutFilter(row.filter);
        model->list().setSearchText(row.search);
        // Each mode has an overlay of its own, and both are checked although only one mode is
        // showing.
        for (const EmptyStateOverlay* overlay : {view->sidebar()->overlay(), view->tablePane()->overlay()}) {
            EXPECT_EQ(overlay->title(), row.title);
            EXPECT_EQ(overlay->detail(), row.detail);
        }
    }
}

TEST_F(SettingsViewTest, TitleAndPlaceholderFollowTheSelectionTheLibraryAndTheMode) {
    build();
    showWindow();
    NoSelectionPlaceholder* placeholder = view->placeholder();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Snippets"));
    EXPECT_EQ(placeholder->title(), QStringLiteral("No snippets yet"));
    EXPECT_EQ(placeholder->hint(), QStringLiteral("Add your first snippet to get started."));
    EXPECT_EQ(placeholder->saveStateView()->shownText(), QStringLiteral("Saved automatically"));

    // The new snippet has no name yet, so the title falls back to a fixed text instead of staying
    // empty.
    view->newSnippetAction()->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled snippet"));
    EXPECT_NE(qobject_cast<SnippetHistoryArea*>(view->editorArea()), nullptr);
    // The library now holds one snippet, so the same empty selection gives a different text from
    // the one at the start.
    model->list().setSelectedID(std::nullopt);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Snippets"));
    EXPECT_EQ(placeholder->title(), QStringLiteral("No snippet selected"));
    EXPECT_EQ(placeholder->hint(), QStringLiteral("Pick a snippet on the left to edit it."));
    model->list().setViewMode(SnippetListState::ViewMode::table);
    // The hint follows the layout: the rows are on the left in list mode and above the editor in
    // table mode.
    EXPECT_EQ(placeholder->hint(), QStringLiteral("Pick a snippet above to edit it."));
    // The toolbar lays its items out on the next turn of the event loop.
    EXPECT_TRUE(waitUntil([&] { return view->toolbar()->tableItem()->isVisible(); }));
    EXPECT_TRUE(view->findControls().findButton()->isVisible());
    // Table mode searches from the toolbar.
    auto* search = view->toolbar()->tableItem()->findChild<QLineEdit*>();
    ASSERT_NE(search, nullptr);
    search->setText(QStringLiteral("zebra"));
    EXPECT_EQ(model->list().searchText(), QStringLiteral("zebra"));
    // Clears the search, because it would otherwise hide the snippet that is renamed and selected
    // below.
    model->list().setSearchText(QString());

    // Changes a copy and stores it back under the same ID, so the window has to take the new name
    // from the library.
    Snippet renamed = store->snippets().front();
    renamed.label = QStringLiteral("Greeting");
    store->setSnippets({renamed});
    model->list().setSelectedID(renamed.id);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Greeting"));
}

// In both modes, with and without a selection, the detail column ends with the maker credit and no copyright,
// under the editor area (and, in the table, under its scrolling pane rather than inside it).
TEST_F(SettingsViewTest, TheDetailColumnEndsWithTheBrandFooterWithoutTheCopyright) {
    const Snippet one = addSnippet(QStringLiteral("One"), QStringLiteral("1"));
    build();
    showWindow();
    for (const SnippetListState::ViewMode mode :
         {SnippetListState::ViewMode::list, SnippetListState::ViewMode::table}) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::string(mode == SnippetListState::ViewMode::list ? "list" : "table") +
                         (selected ? " with a selection" : " without"));
            model->list().setViewMode(mode);
            model->list().setSelectedID(selected ? std::optional<QUuid>(one.id) : std::nullopt);
            BrandFooter* footer = view->brandFooter();
            ASSERT_NE(footer, nullptr);
            // The mode and the selection have just changed, so the positions are measured only
            // once both parts are visible.
            ASSERT_TRUE(waitUntil([&] { return footer->isVisible() && view->editorArea()->isVisible(); }));
            // The column is found by its object name, so renaming that object breaks this lookup.
            QWidget* column = view->findChild<QWidget*>(QStringLiteral("snippets.detail"));
            ASSERT_NE(column, nullptr);
            EXPECT_EQ(footer->parentWidget(), column);
            EXPECT_EQ(footer->copyright(), nullptr);
            // The footer and the column have different parents, so both are mapped into window
            // coordinates before they are compared.
            const QRect footerArea(footer->mapTo(window.get(), QPoint(0, 0)), footer->size());
            const QRect columnArea(column->mapTo(window.get(), QPoint(0, 0)), column->size());
            EXPECT_EQ(footerArea.bottom(), columnArea.bottom());
            EXPECT_EQ(footerArea.width(), columnArea.width());
            EXPECT_EQ(footerArea.height(), BrandFooter::barHeight);
            // Right above the footer lies the editor area, or in the table the pane it scrolls in.
            QWidget* above = column->childAt(footer->x() + footer->width() / 2, footer->y() - 1);
            ASSERT_NE(above, nullptr);
            // In table mode the point may fall on the pane around the editor area instead of on
            // the area itself, so an ancestor is accepted there and only there.
            EXPECT_TRUE(
                view->editorArea()->isAncestorOf(above) || above == view->editorArea() ||
                (mode == SnippetListState::ViewMode::table && above->isAncestorOf(view->editorArea())))
                << above->metaObject()->className();
        }
    }
}

TEST_F(SettingsViewTest, RowsDescribeThemselvesForScreenReaders) {
    const Snippet greeting =
        addSnippet(QStringLiteral("Greeting"), QStringLiteral("Hello"), keyG, controlAlt);
    const Snippet unnamed = addSnippet(QString(), QStringLiteral("text"));
    // A key without modifiers is an incomplete shortcut, and the rows show it as no shortcut at
    // all.
    const Snippet half = addSnippet(QStringLiteral("Half"), QStringLiteral("x"), keyK, std::nullopt);
    build();
    store->setDraft(QStringLiteral("draft"), unnamed.id, true);
    // The greeting is marked as both invalid and conflicted. Only the invalid message is expected
    // below, so that one takes priority.
    board.setInvalidShortcutIDs({greeting.id});
    board.setConflictedSnippetIDs({greeting.id});
    SnippetRowsModel& rows = view->rows();
    // Finds the row by ID on every call, so the checks do not depend on how the rows are sorted.
    const auto cell = [&](const Snippet& snippet, int column, int role) {
        return rows.index(rows.rowOf(snippet.id), column).data(role);
    };
    // The spoken form spells the keys out as "Control-Alt-G", while the keycap drawn in the row
    // reads "Ctrl+Alt+G".
    EXPECT_EQ(cell(greeting, 0, Qt::AccessibleTextRole).toString(),
              QStringLiteral("Greeting, shortcut Control-Alt-G, can't be used — record it again"));
    EXPECT_EQ(cell(greeting, 0, SnippetRowsModel::warningRole).toString(),
              QStringLiteral("This shortcut can't be used — record it again"));
    EXPECT_EQ(cell(unnamed, 0, Qt::AccessibleTextRole).toString(),
              QStringLiteral("Untitled snippet, shortcut No shortcut, Unsaved changes"));
    EXPECT_TRUE(cell(unnamed, 0, SnippetRowsModel::hasDraftRole).toBool());
    // A draft is not a problem with the shortcut, so there is no warning, and that is an invalid
    // variant rather than an empty text.
    EXPECT_FALSE(cell(unnamed, 0, SnippetRowsModel::warningRole).isValid());
    EXPECT_EQ(cell(half, 1, SnippetRowsModel::keycapTextRole).toString(), QStringLiteral("No shortcut"));
    EXPECT_FALSE(cell(half, 1, SnippetRowsModel::keycapIsSetRole).toBool());
    EXPECT_EQ(cell(greeting, 1, SnippetRowsModel::keycapTextRole).toString(), QStringLiteral("Ctrl+Alt+G"));
    // The identifier is the snippet's ID without braces and in capitals, so tools that look a row
    // up must use the same form.
    EXPECT_EQ(cell(greeting, 0, SnippetRowsModel::identifierRole).toString(),
              QStringLiteral("snippets.row.") + greeting.id.toString(QUuid::WithoutBraces).toUpper());
    // The rows carry the saved text, not the draft.
    EXPECT_EQ(cell(unnamed, 2, Qt::DisplayRole).toString(), QStringLiteral("text"));
}

TEST(SnippetRowsModelTest, FirstLineAndLengthCells) {
    struct Case {
        const char* name;
        QString text;
        QString firstLine;
        qsizetype length;
    };
    // Lengths count characters as a reader sees them. A carriage return with its line feed is one,
    // so "Dear Sam," with 9, the break with 1 and "thanks" with 6 make 16. The last case has two:
    // an e with its accent, and a thumb with its skin tone.
    const std::vector<Case> cases = {
        {"one line", "Hello", "Hello", 5},
        {"carriage return and line feed", "Dear Sam,\r\nthanks", "Dear Sam,", 16},
        {"starts with a break", "\nsecond", "", 7},
        {"line separator", QStringLiteral("a\u2028b"), "a", 3},
        {"combined characters count once", QStringLiteral("e\u0301\U0001F44D\U0001F3FD"),
         QStringLiteral("e\u0301\U0001F44D\U0001F3FD"), 2},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SnippetRowsModel::firstLine(row.text), row.firstLine);
        EXPECT_EQ(UnicodeText::characterCount(row.text), row.length);
    }
}

TEST_F(SettingsViewTest, TheLengthCellGroupsDigitsAndSpeaksThePlainNumber) {
    // Digit grouping depends on the locale, so it is fixed here before the rows are built;
    // elsewhere the separator might not be a comma.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const Snippet longOne = addSnippet(QStringLiteral("Long"), QString(1234, QLatin1Char('x')));
    build();
    const QModelIndex length = view->rows().index(0, SnippetRowsModel::lengthColumn);
    EXPECT_EQ(length.data().toString(), QStringLiteral("1,234"));
    // The spoken text leaves the comma out, so a screen reader reads one number and not two.
    EXPECT_EQ(length.data(Qt::AccessibleTextRole).toString(), QStringLiteral("1234 characters"));
    // The mask drops the vertical part of the alignment, which this test leaves open.
    EXPECT_EQ(length.data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
}

} // namespace
