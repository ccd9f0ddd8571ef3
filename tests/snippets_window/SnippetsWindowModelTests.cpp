/*
 * Drives the snippets window model through a test window and checks what it reports: listed rows,
 * selection, footer, settings, announcements, offers and undo names. The fixture tests put
 * snippets in the store, act on the model or its list, then compare the list's answer with what
 * the store holds. Library, window and undo stack are shared by the rows of a case table, so the
 * loops reset or sidestep what an earlier row left behind. Selection follows the search and the
 * filter, so several tests set these first to reach a known selection. The tests on shortcut texts
 * and undo names call the functions directly and open no window.
 */
#include "library/SnippetStore.h"
#include "platform/UndoManager.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/snippets_window/SnippetsWindowRig.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/TestSnippetsWindow.h"

#include <QDir>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

using Model = SnippetsWindowModel;

class SnippetsWindowModelTest : public testing::Test, protected SnippetsWindowRig {
protected:
    // Takes the stored label, not the display label, so an unnamed snippet shows up in the
    // expected lists as an empty string.
    QStringList labels(const QList<Snippet>& rows) {
        QStringList labels;
        for (const Snippet& row : rows)
            labels.append(row.label);
        return labels;
    }
    // The rows the list shows, in order.
    QList<Snippet> listed() {
        // Copies the rows as they are now, so a test has to call this again after a change instead
        // of keeping an earlier result.
        QList<Snippet> rows;
        for (qsizetype row = 0; row < model().list().rowCount(); ++row)
            rows.append(model().list().row(row));
        return rows;
    }
    // Numbers start at 1 while the returned list starts at 0, so at(2) is "Snippet 3". With a
    // count of 12, the search "Snippet 1" matches numbers 1, 10, 11 and 12.
    QList<Snippet> addNumbered(int count) {
        QList<Snippet> added;
        for (int index = 1; index <= count; ++index)
            added.append(add(QStringLiteral("Snippet %1").arg(index), QStringLiteral("text %1").arg(index)));
        return added;
    }
};

// The footer is read while a search is active: of 12 snippets the search lists 4, yet the line
// must still say 12. The counts 0 and 1 check the plural and the singular.
TEST_F(SnippetsWindowModelTest, TheCountLineCountsTheWholeLibraryAndANewModelSelectsTheFirstRow) {
    struct Case {
        int snippets;
        QString footer;
    };
    for (const Case& row : std::vector<Case>{{0, "0 snippets"}, {1, "1 snippet"}, {12, "12 snippets"}}) {
        SCOPED_TRACE(row.snippets);
        store().setSnippets({});
        const QList<Snippet> added = addNumbered(row.snippets);
        // Opened after the snippets are stored, so the model starts on a filled library. The first
        // snippet matches the search used below, so narrowing and clearing the list leaves it
        // selected.
        openWindow();
        model().list().setSearchText(QStringLiteral("Snippet 1"));
        EXPECT_EQ(model().list().footerText(), row.footer);
        model().list().setSearchText(QString());
        EXPECT_EQ(model().list().selectedID(),
                  added.isEmpty() ? std::nullopt : std::optional<QUuid>(added.front().id));
    }
}

TEST_F(SnippetsWindowModelTest, SearchMatchesDraftsAndDisplayLabelsButRowsKeepTheSavedText) {
    const Snippet drafted = add(QStringLiteral("Letter"), QStringLiteral("Dear reader"));
    const Snippet unnamed = add(QString(), QStringLiteral("plain"));
    add(QStringLiteral("Other"), QStringLiteral("nothing here"));
    store().setDraft(QStringLiteral("Dear reader, with a postscript"), drafted.id, true);
    model().list().setSelectedID(std::nullopt);
    struct Case {
        QString search;
        QStringList listed;
    };
    // "POSTSCRIPT" occurs only in a draft and in the other case. "untitled" is stored nowhere and
    // matches through the display label, so the listed row still has an empty label. "er" finds
    // "Letter" and "Other" but not the unnamed snippet, whose display label and text lack it.
    const std::vector<Case> cases = {
        {"POSTSCRIPT", {"Letter"}},  {"untitled", {""}}, {"Untitled snippet", {""}},
        {"er", {"Letter", "Other"}}, {"nowhere", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.search.toStdString());
        model().list().setSearchText(row.search);
        EXPECT_EQ(labels(listed()), row.listed);
    }
    model().list().setSearchText(QStringLiteral("postscript"));
    ASSERT_EQ(listed().size(), 1);
    // The draft made this row match, but the row still carries the saved text, without the
    // postscript.
    EXPECT_EQ(listed().front().text, QStringLiteral("Dear reader"));
    model().list().setSearchText(QStringLiteral("untitled"));
    // When a search drops the selected row, the selection moves to the first row that is listed,
    // here the unnamed snippet.
    EXPECT_EQ(model().list().selectedID(), unnamed.id);
}

TEST_F(SnippetsWindowModelTest, TheSelectedSnippetStaysListedWhileEditedAndLeavesWhenTheSearchChanges) {
    const Snippet first = add(QStringLiteral("Alpha"), QStringLiteral("one"));
    const Snippet second = add(QStringLiteral("Beta"), QStringLiteral("two"));
    model().list().setSearchText(QStringLiteral("Alpha"));
    ASSERT_EQ(model().list().selectedID(), first.id);
    // applyEdit takes a whole snippet, so the change starts from a full copy and alters one field.
    Snippet renamed = first;
    renamed.label = QStringLiteral("Gamma");
    model().applyEdit(renamed);
    // "Gamma" no longer matches the search "Alpha". The row stays because it is selected;
    // otherwise it would vanish from under the user in the middle of a rename.
    EXPECT_EQ(labels(listed()), QStringList{"Gamma"});
    // A new search text ends that exception: the renamed row goes and the match takes over the
    // selection. A search without matches leaves nothing selected.
    model().list().setSearchText(QStringLiteral("Beta"));
    EXPECT_EQ(model().list().selectedID(), second.id);
    model().list().setSearchText(QStringLiteral("none"));
    EXPECT_EQ(model().list().selectedID(), std::nullopt);
}

// Each keystroke may filter only the rows the previous text listed; the rows must be those a search typed in
// one go finds, whatever changed between keystrokes.
TEST_F(SnippetsWindowModelTest, ASearchTypedKeyByKeyListsWhatTheWholeTextTypedAtOnceLists) {
    // The labels and texts mix letters whose case rules are awkward: an accented E, a Greek word
    // with two forms of small sigma, and sharp s next to a double S. Two snippets share the G
    // shortcut, so the shortcut filter has something to keep and something to hide.
    add(QStringLiteral("Zo\u00EB's note"), QStringLiteral("Greetings"), keyG, controlOption);
    add(QStringLiteral("ZOE"), QStringLiteral("capital"));
    const Snippet drafted = add(QStringLiteral("Letter"), QStringLiteral("Dear reader"), keyG, controlOption);
    add(QString(), QStringLiteral("STRASSE und Stra\u00DFe"));
    add(QStringLiteral("\u039F\u0394\u039F\u03A3 road"), QStringLiteral("zone"));
    const Snippet renamed = add(QStringLiteral("Plain"), QStringLiteral("text"), keyK, controlOption);
    // The change runs while the list still holds the previous step's text, and the new text is set
    // afterwards. An empty function means that only the text changes.
    struct Step {
        const char* name;
        std::function<void()> change;
        QString search;
    };
    // The steps build on each other, so their order matters: the draft, the rename and the sort
    // order stay in force later on. Going from "zo" to "zoe" after the draft changes, a list that
    // merely narrowed its old rows would miss "Letter". Likewise "ZOE" has no shortcut, so it is
    // absent while the filter is on and must return when the filter is cleared, although the text
    // grows in the same step.
    const std::vector<Step> steps = {
        {"first letter", {}, "z"},
        {"second letter", {}, "zo"},
        {"non-ASCII letter in the other case", {}, u"zo\u00CB"_qs},
        {"a character deleted", {}, "zo"},
        {"a draft now matches",
         [&] { store().setDraft(QStringLiteral("Dear reader, zoe"), drafted.id, true); }, "zoe"},
        {"back to the shorter text", {}, "zo"},
        {"a snippet renamed to match",
         [&] {
             Snippet edited = snippet(renamed.id);
             edited.label = QStringLiteral("Zoo");
             model().applyEdit(edited);
         },
         "zoo"},
        {"text typed in the middle", {}, "zo"},
        {"sorted by name", [&] { model().list().setSortOrder(SnippetListState::SortOrder::alphabetical); },
         "z"},
        {"typing in sorted order", {}, "zo"},
        {"Find by Shortcut set",
         [&] {
             // The text is "zo" both before and after this step, so the filter alone has to change
             // the rows.
             model().list().setShortcutFilter({{keyG, controlOption}});
         },
         "zo"},
        {"Find by Shortcut cleared", [&] { model().list().setShortcutFilter(std::nullopt); }, "zoe"},
        {"sigma in the other case", {}, u"\u03BF\u03B4"_qs},
        {"final sigma", {}, u"\u03BF\u03B4\u03BF\u03C2"_qs},
        {"sharp s", {}, u"stra\u00DF"_qs},
        {"everything deleted", {}, QString()},
        {"untitled", {}, "untitled"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.change)
            step.change();
        model().list().setSearchText(step.search);
        // The reference list has its own settings file, which keeps its sort order out of the
        // window's settings. The settings object is declared first and so outlives the list that
        // is given it.
        QSettings defaults(library.pathOf(QStringLiteral("at-once.ini")), QSettings::IniFormat);
        // A new list for each step has no earlier text to narrow from. It copies the sort order
        // and filter of the list under test, then gets the search text in one go. The test
        // therefore checks that both ways agree, not which snippets a text ought to match.
        SnippetListState atOnce(store(), defaults, [](const QString&) {}, {});
        atOnce.setSortOrder(model().list().sortOrder());
        atOnce.setShortcutFilter(model().list().shortcutFilter());
        atOnce.setSearchText(step.search);
        QList<QUuid> expected;
        for (qsizetype row = 0; row < atOnce.rowCount(); ++row)
            expected.append(atOnce.row(row).id);
        QList<QUuid> listedIDs;
        for (const Snippet& row : listed())
            listedIDs.append(row.id);
        // Identifiers are compared, in order, so that equal labels cannot hide a wrong row. The
        // labels only make a failure readable.
        EXPECT_EQ(listedIDs, expected) << labels(listed()).join(", ").toStdString();
    }
}

// The twins are added with other rows between them, so their order after sorting comes from the
// library order and not from being neighbours.
TEST_F(SnippetsWindowModelTest, AlphabeticalOrderComparesNumbersByValueAndKeepsEqualLabelsInLibraryOrder) {
    const Snippet firstTwin = add(QStringLiteral("twin"), QStringLiteral("first"));
    add(QStringLiteral("item 10"), QString());
    add(QStringLiteral("Item 2"), QString());
    const Snippet secondTwin = add(QStringLiteral("twin"), QStringLiteral("second"));
    add(QString(), QString());
    model().list().setSortOrder(SnippetListState::SortOrder::alphabetical);
    // 2 comes before 10 although the character "1" sorts before "2", and the capital in "Item 2"
    // plays no part. The unnamed row comes last, not first as an empty string would.
    EXPECT_EQ(labels(listed()), (QStringList{"Item 2", "item 10", "twin", "twin", ""}));
    EXPECT_EQ(listed().at(2).id, firstTwin.id);
    EXPECT_EQ(listed().at(3).id, secondTwin.id);
    // Returning to the created order must bring back the library order, which shows that sorting
    // did not rearrange the library.
    model().list().setSortOrder(SnippetListState::SortOrder::created);
    EXPECT_EQ(labels(listed()), (QStringList{"twin", "item 10", "Item 2", "twin", ""}));
}

TEST_F(SnippetsWindowModelTest, SortOrderAndViewModeAreReadAndWrittenBackInTheSettings) {
    // An invalid QVariant stands for a key that is absent from the settings. The written values
    // are what the settings must hold once the window is open, so a fallback is stored as well as
    // used.
    struct Case {
        QVariant storedOrder;
        QVariant storedMode;
        SnippetListState::SortOrder order;
        SnippetListState::ViewMode mode;
        QString writtenOrder;
        QString writtenMode;
    };
    // Stored names must match exactly: "Alphabetical" with a capital, an unknown word and a number
    // all fall back to the created order and the list mode.
    const std::vector<Case> cases = {
        {QVariant(), QVariant(), SnippetListState::SortOrder::created, SnippetListState::ViewMode::list,
         "created", "list"},
        {"alphabetical", "table", SnippetListState::SortOrder::alphabetical,
         SnippetListState::ViewMode::table, "alphabetical", "table"},
        {"Alphabetical", "Table", SnippetListState::SortOrder::created, SnippetListState::ViewMode::list,
         "created", "list"},
        {"sideways", 3, SnippetListState::SortOrder::created, SnippetListState::ViewMode::list, "created",
         "list"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.writtenOrder.toStdString() + "/" + row.storedOrder.toString().toStdString());
        // The previous window goes away before the file is prepared, because it has a settings
        // object of its own.
        window.reset();
        {
            // The inner scope matters: QSettings writes pending changes to the file when it is
            // destroyed, which happens here before the new window reads them.
            QSettings settings(library.pathOf(QStringLiteral("defaults.ini")), QSettings::IniFormat);
            settings.clear();
            if (row.storedOrder.isValid())
                settings.setValue(SnippetListState::sortOrderKey, row.storedOrder);
            if (row.storedMode.isValid())
                settings.setValue(SnippetListState::viewModeKey, row.storedMode);
        }
        openWindow();
        EXPECT_EQ(model().list().sortOrder(), row.order);
        EXPECT_EQ(model().list().viewMode(), row.mode);
        EXPECT_EQ(window->defaults.value(SnippetListState::sortOrderKey).toString(), row.writtenOrder);
        EXPECT_EQ(window->defaults.value(SnippetListState::viewModeKey).toString(), row.writtenMode);
    }
}

TEST_F(SnippetsWindowModelTest, AFilterNoSnippetUsesShowsTheFreeShortcutAndAnnouncesOnlyChanges) {
    add(QStringLiteral("Greeting"), QStringLiteral("Hello"), keyG, controlOption);
    // The one snippet uses G with the same modifiers, so this filter matches nothing and the empty
    // list can name the shortcut as free.
    const SnippetListState::ShortcutFilter unused{keyK, controlOption};
    model().list().setShortcutFilter(unused);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(model().list().selectedID(), std::nullopt);
    EXPECT_EQ(model().list().emptyState(),
              SnippetListState::EmptyState{SnippetListState::EmptyState::FreeShortcut{"Ctrl+Alt+K"}});
    EXPECT_EQ(window->announcements, QStringList{"0 matching snippets"});
    // Setting the filter it already has must not announce the count a second time.
    model().list().setShortcutFilter(unused);
    EXPECT_EQ(window->announcements.size(), 1);
    model().list().setShortcutFilter(SnippetListState::ShortcutFilter{keyG, controlOption});
    model().list().setShortcutFilter(std::nullopt);
    // The last two announcements read the same for different reasons: one snippet uses the G
    // shortcut, and one is in the whole library once the filter is cleared.
    EXPECT_EQ(window->announcements,
              (QStringList{"0 matching snippets", "1 matching snippet", "1 matching snippet"}));
    model().list().setSearchText(QStringLiteral("absent"));
    // With no filter set, an empty list reports the search text that found nothing. As soon as
    // rows are listed again, the state is back to its default.
    EXPECT_EQ(model().list().emptyState(),
              SnippetListState::EmptyState{SnippetListState::EmptyState::NoMatches{"absent"}});
    model().list().setSearchText(QString());
    EXPECT_EQ(model().list().emptyState(), SnippetListState::EmptyState{});
}

TEST_F(SnippetsWindowModelTest, DeletingTheSelectedRowSelectsTheRowThatTakesItsPlace) {
    // "deleted" is an index before the deletion and "selected" an index after it. Deleting index 2
    // of five selects the new index 2, the former fourth row. Deleting index 4 leaves no row
    // there, so the selection falls back to index 3.
    struct Case {
        const char* name;
        int count;
        int deleted;
        std::optional<int> selected;
    };
    const std::vector<Case> cases = {
        {"the third of five", 5, 2, 2},
        {"the last of five", 5, 4, 3},
        {"the only row", 1, 0, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        store().setSnippets({});
        const QList<Snippet> added = addNumbered(row.count);
        model().list().setSelectedID(added.at(row.deleted).id);
        model().deleteSelected();
        const QList<Snippet>& left = store().snippets();
        EXPECT_EQ(left.size(), row.count - 1);
        EXPECT_EQ(model().list().selectedID(),
                  row.selected ? std::optional<QUuid>(left.at(*row.selected).id) : std::optional<QUuid>());
        EXPECT_EQ(undo().undoActionName(), QStringLiteral("Delete Snippet"));
        undo().undo();
        EXPECT_EQ(store().snippets().size(), row.count);
        // Empties the undo stack so that the action name checked for the next row can come only
        // from that row's own deletion.
        undo().removeAllActions();
    }
}

TEST_F(SnippetsWindowModelTest, ApplyEditSendsNameAndShortcutToTheLibraryAndTheTextOnlyToTheDraft) {
    const Snippet snippet = add(QStringLiteral("Greeting"), QStringLiteral("Hello"));
    model().list().setSelectedID(snippet.id);
    // The draft differs from the saved text, so the checks below can tell which of the two an edit
    // reached.
    store().setDraft(QStringLiteral("Hello there"), snippet.id, true);
    Snippet change = edited(snippet.id);
    change.label = QStringLiteral("Welcome");
    change.keyCode = keyG;
    change.modifiers = controlOption;
    model().applyEdit(change);
    // The local variable hides the fixture's function of the same name, hence the explicit this.
    // The function reads the library's present state, while the variable keeps the snippet as it
    // was added.
    EXPECT_EQ(this->snippet(snippet.id).label, QStringLiteral("Welcome"));
    EXPECT_EQ(this->snippet(snippet.id).keyCode, keyG);
    // Name and shortcut reach the library at once, but the saved text must stay "Hello" even
    // though the draft says "Hello there".
    EXPECT_EQ(this->snippet(snippet.id).text, QStringLiteral("Hello"));
    EXPECT_EQ(store().drafts().draft(snippet.id), QStringLiteral("Hello there"));
    type(snippet.id, QStringLiteral("Hello, world"));
    EXPECT_EQ(this->snippet(snippet.id).text, QStringLiteral("Hello"));
    EXPECT_EQ(store().drafts().draft(snippet.id), QStringLiteral("Hello, world"));
    // Neither the name and shortcut change nor the typing leaves an undo step here.
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(SnippetsWindowModelTest, TheUsageResetIsOfferedOncePerSelectionAndNeverWhileUndoing) {
    const Snippet pasted = add(QStringLiteral("Pasted"), QStringLiteral("text"));
    const Snippet fresh = add(QStringLiteral("Fresh"), QStringLiteral("text"));
    // The recorded use gives this snippet a count worth resetting. The other snippet has none, so
    // editing it makes no offer.
    store().usage().recordUse(pasted.id, pasted.label);
    model().list().setSelectedID(fresh.id);
    type(fresh.id, QStringLiteral("fresh edit"));
    EXPECT_FALSE(model().showsUsageReset());

    model().list().setSelectedID(pasted.id);
    // The typing happens inside the registered action, so the model sees the edit while an undo is
    // running.
    undo().registerUndo(static_cast<const void*>(this),
                        [&] { type(pasted.id, QStringLiteral("while undoing")); });
    undo().undo();
    EXPECT_FALSE(model().showsUsageReset());

    // The edit made during the undo must not have used up the offer for this selection: the first
    // ordinary edit still brings it.
    type(pasted.id, QStringLiteral("first edit"));
    EXPECT_TRUE(model().showsUsageReset());
    // Dismissing the offer holds for as long as the selection lasts, so a second edit stays quiet.
    model().setShowsUsageReset(false);
    type(pasted.id, QStringLiteral("second edit"));
    EXPECT_FALSE(model().showsUsageReset());

    // Selecting another snippet and coming back counts as a new selection, so the offer may appear
    // again.
    model().list().setSelectedID(fresh.id);
    model().list().setSelectedID(pasted.id);
    type(pasted.id, QStringLiteral("third edit"));
    EXPECT_TRUE(model().showsUsageReset());
    // Resetting withdraws the offer, sets the count to 0 and names the undo step.
    model().resetUsageCount();
    EXPECT_FALSE(model().showsUsageReset());
    EXPECT_EQ(store().usage().data().snippets.value(UsageStore::recordKey(pasted.id)).lifetimeCount, 0);
    EXPECT_EQ(undo().undoActionName(), QStringLiteral("Reset Count"));
}

TEST_F(SnippetsWindowModelTest, NewSnippetAndDuplicateAreSelectedWithSearchAndFilterCleared) {
    const Snippet greeting = add(QStringLiteral("Greeting"), QStringLiteral("Hello"), keyG, controlOption);
    const Snippet unnamed = add(QString(), QStringLiteral("plain"));
    for (const Snippet& original : {greeting, unnamed}) {
        // Neither this search nor the filter would list the copy. Both have to be cleared for the
        // new row to be visible and selected.
        model().list().setSearchText(QStringLiteral("nothing matches"));
        model().list().setShortcutFilter(SnippetListState::ShortcutFilter{keyK, controlOption});
        model().duplicate(original);
        const Snippet copy = store().snippets().last();
        EXPECT_NE(copy.id, original.id);
        // The copy is named from the display label, so a copy of the unnamed snippet gets a
        // readable name instead of just " copy".
        EXPECT_EQ(copy.label, original.displayLabel() + " copy");
        EXPECT_EQ(copy.text, original.text);
        EXPECT_EQ(copy.keyCode, original.keyCode);
        EXPECT_EQ(model().list().selectedID(), copy.id);
        EXPECT_TRUE(model().list().searchText().isEmpty());
        EXPECT_FALSE(model().list().shortcutFilter().has_value());
    }
    model().list().setSearchText(QStringLiteral("greeting"));
    model().list().setShortcutFilter(SnippetListState::ShortcutFilter{0, 0x100});
    model().newSnippet();
    EXPECT_EQ(model().list().selectedID(), store().snippets().last().id);
    EXPECT_TRUE(model().list().searchText().isEmpty());
    EXPECT_FALSE(model().list().shortcutFilter().has_value());
    // Adding and duplicating leave nothing to undo.
    EXPECT_FALSE(undo().canUndo());
}

TEST_F(SnippetsWindowModelTest, AnotherSelectionEndsThePerSelectionState) {
    const Snippet first = add(QStringLiteral("First"), QStringLiteral("one"));
    const Snippet second = add(QStringLiteral("Second"), QStringLiteral("two"));
    // The first snippet is selected before the state is set up, because a change of selection
    // clears that state. The values set next differ from the ones they return to, so a missed
    // reset shows.
    model().list().setSelectedID(first.id);
    model().shortcutEditor().setRejection(
        ShortcutEditingModel::Rejection{first.id, QStringLiteral("Taken.")});
    model().versionActions().toggleHistory();
    model().versionActions().setSelectedVersionNumber(3);
    model().versionActions().setCompareTarget(VersionCompareTarget::previous);
    model().setShowsUsageReset(true);
    model().list().setSelectedID(second.id);
    EXPECT_FALSE(model().shortcutEditor().rejection().has_value());
    EXPECT_EQ(model().versionActions().selectedVersionNumber(), std::nullopt);
    EXPECT_EQ(model().versionActions().compareTarget(), VersionCompareTarget::current);
    EXPECT_FALSE(model().showsUsageReset());
    // The history stays open across a change of selection; only the version chosen in it and the
    // compare target are dropped.
    EXPECT_TRUE(model().versionActions().historyShown());
    model().versionActions().setSelectedVersionNumber(2);
    // Hiding the history also forgets the chosen version, so opening it again does not start from
    // an old choice.
    model().versionActions().toggleHistory();
    EXPECT_FALSE(model().versionActions().historyShown());
    EXPECT_EQ(model().versionActions().selectedVersionNumber(), std::nullopt);
}

TEST(SnippetsWindowModelReadOnlyTest, AReadOnlyLibraryChangesNothing) {
    // Opening is put off so that the obstacle below is in place before the store first reads its
    // path.
    TestLibrary library({.openAtOnce = false});
    // A library path that cannot be read as a file keeps the library read-only.
    ASSERT_TRUE(QDir(library.folder.path()).mkdir(QStringLiteral("snippets.json")));
    SnippetStore& store = library.open();
    ASSERT_TRUE(store.isReadOnly());
    TestSnippetsWindow window(store, library.scheduler, library.board, library.pathOf("defaults.ini"));
    SnippetsWindowModel& model = window.model;
    model.list().setSearchText(QStringLiteral("kept"));
    model.newSnippet();
    model.duplicate(Snippet::makeNew());
    EXPECT_TRUE(store.snippets().isEmpty());
    // In a writable library, a new snippet clears the search. Text that survives shows that both
    // calls stopped before touching the list, not merely that nothing was added.
    EXPECT_EQ(model.list().searchText(), QStringLiteral("kept"));
    EXPECT_FALSE(model.versionActions().canSaveVersion());
    EXPECT_FALSE(model.versionActions().canRevert());
}

TEST_F(SnippetsWindowModelTest, SaveVersionAndRevertNeedASelectedDraft) {
    struct Case {
        const char* name;
        bool select;
        bool draft;
        // No value means that no history is stored for the snippet; otherwise this is the number
        // its next version would take.
        std::optional<qint64> nextNumber;
        bool canSave;
        bool canRevert;
    };
    // The first row has a draft but no selection and the second a selection but no draft, so each
    // condition is tested alone. With the next number at the largest qint64 there is no room to
    // count on, so saving is refused while reverting, which needs no number, stays possible.
    const std::vector<Case> cases = {
        {"nothing selected", false, true, std::nullopt, false, false},
        {"selected without a draft", true, false, std::nullopt, false, false},
        {"a draft and no history", true, true, std::nullopt, true, true},
        {"a draft and room for a version", true, true, 7, true, true},
        {"a draft and no version number left", true, true, std::numeric_limits<qint64>::max(), false, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row adds a fresh snippet instead of emptying the library. Drafts and histories from
        // earlier rows belong to other identifiers and do not affect this one.
        const Snippet snippet = store().newSnippet();
        // A search that lists nothing leaves nothing selected.
        model().list().setSearchText(row.select ? QString() : QStringLiteral("no such snippet"));
        if (row.select)
            model().list().setSelectedID(snippet.id);
        ASSERT_EQ(model().list().selectedID().has_value(), row.select);
        if (row.draft)
            store().drafts().setDraft(QStringLiteral("edited"), snippet.id);
        if (row.nextNumber) {
            VersionStore::History history;
            history.nextNumber = *row.nextNumber;
            store().versions().replaceHistories({snippet.id},
                                                {{VersionStore::historyKey(snippet.id), history}});
        }
        EXPECT_EQ(model().versionActions().canSaveVersion(), row.canSave);
        EXPECT_EQ(model().versionActions().canRevert(), row.canRevert);
        // Applies to the row that has run out of numbers. Saving is called despite the refusal,
        // and the draft must survive, since dropping it without a stored version would lose the
        // user's text.
        if (row.nextNumber && !row.canSave) {
            model().versionActions().saveVersion();
            EXPECT_EQ(store().drafts().draft(snippet.id), QStringLiteral("edited"));
        }
    }
}

TEST(SnippetsWindowShortcutTexts, TheSpokenShortcutNamesTheFirstProblemInPrecedence) {
    Snippet snippet = Snippet::makeNew();
    snippet.keyCode = SnippetsWindowRig::keyK;
    snippet.modifiers = SnippetsWindowRig::controlOption;
    struct Case {
        bool conflicted, invalid, duplicate;
        QString spoken;
    };
    // The rows add problems on top of each other and one is spoken: an unusable shortcut outranks
    // a duplicate, and a duplicate outranks a failed registration.
    const std::vector<Case> cases = {
        {false, false, false, "Control-Alt-K"},
        {true, false, false, "Control-Alt-K, couldn't register"},
        {true, false, true, "Control-Alt-K, another snippet already uses this shortcut"},
        {true, true, true, u"Control-Alt-K, can't be used \u2014 record it again"_qs},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.spoken.toStdString());
        EXPECT_EQ(Model::spokenShortcut(snippet, row.conflicted, row.invalid, row.duplicate), row.spoken);
    }
    // The key code is still set, but without modifiers it is spoken as no shortcut at all. The
    // note about an unusable shortcut is added even then.
    snippet.modifiers.reset();
    EXPECT_EQ(Model::spokenShortcut(snippet, false, false, false), QStringLiteral("No shortcut"));
    EXPECT_EQ(Model::spokenShortcut(snippet, false, true, false),
              u"No shortcut, can't be used \u2014 record it again"_qs);
}

TEST(SnippetsWindowShortcutTexts, TheRegistrationStatusPutsThePermissionFirst) {
    struct Case {
        bool granted;
        qint64 failures;
        QString text;
    };
    // Without the permission, the 4 failures go unmentioned, as no shortcut could paste anyway. A
    // negative count reads like 0, and 1 takes the singular.
    const std::vector<Case> cases = {
        {false, 4, "Paste permission off"},
        {true, 0, "Ready to paste"},
        {true, -1, "Ready to paste"},
        {true, 1, "1 shortcut couldn't register"},
        {true, 3, "3 shortcuts couldn't register"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(Model::registrationStatusText(row.granted, row.failures), row.text);
}

TEST(SnippetsWindowUndoNames, AnAbsentNameLeavesThePlainUndo) {
    UndoManager manager;
    manager.registerUndo(static_cast<const void*>(&manager), [] {});
    setLocalizedActionName(manager, QStringLiteral("Save All"));
    EXPECT_EQ(manager.undoActionName(), QStringLiteral("Save All"));
    // An absent name has to replace the earlier one with an empty string; leaving it alone would
    // keep "Save All" on the action.
    setLocalizedActionName(manager, std::nullopt);
    EXPECT_EQ(manager.undoActionName(), QString());
}

} // namespace
