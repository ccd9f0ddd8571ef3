/*
 * Checks the version history column beside the snippet editor, and the pure rules behind it
 * without a window. The fixtures put snippets in a store, select one, switch history on and build
 * the widgets; the tests then click, edit or undo and read the outcome from both widgets and
 * store. The selected version number in the model is the state they share: setting it opens the
 * comparison, clearing it brings the editor back. Snippets, and history placed by hand, go in
 * before the area is shown. The last two tests use the same area to record shortcuts in the detail
 * pane.
 */
#include "controls/HotkeyRecorderView.h"
#include "controls/RecorderField.h"
#include "snippets_window/BaselineCard.h"
#include "snippets_window/EditorBinding.h"
#include "snippets_window/ShortcutRow.h"
#include "snippets_window/SnippetDetail.h"
#include "snippets_window/SnippetHistoryArea.h"
#include "snippets_window/SnippetHistoryInspector.h"
#include "snippets_window/VersionCompareView.h"
#include "tests/controls/KeyPresses.h"
#include "tests/snippets_window/DetailRig.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/SpokenTexts.h"
#include "tests/support/WaitUntil.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Style = HistoryRow::Style;

// Sets just the three fields the tests look at; the others keep the defaults of Version.
VersionStore::Version savedVersion(qint64 number, const QString& text, VersionStore::Kind kind) {
    VersionStore::Version version;
    version.number = number;
    version.text = text;
    version.kind = kind;
    return version;
}

// The rig is a base class, so the store, model and undo manager exist before the area is built and
// outlive it when the test ends. The prepare callback is handed to the rig's constructor because
// it has to act before the test body can run.
class HistoryTest : public testing::Test, protected DetailRig {
protected:
    explicit HistoryTest(const std::function<void(const QString&)>& prepare = {}) : DetailRig(prepare) {}

    // Selection and history visibility are set before the area is constructed, so it starts out on
    // the right snippet with the column open. Just the id of the argument is used, so a copy older
    // than the stored snippet will do.
    void showArea(const Snippet& shown) {
        model.list().setSelectedID(shown.id);
        model.versionActions().setHistoryShown(true);
        area = std::make_unique<SnippetHistoryArea>(model, undoManager, services);
        area->resize(1100, 700);
        area->show();
        area->activateWindow();
        // Waits for activation because keyboard focus goes to widgets of the active window, and
        // the recorder test depends on that focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
    }
    // Puts the history in place as the store would hold it.
    void setHistory(const QUuid& id, const QList<VersionStore::Version>& versions) {
        // Works on a copy of the store's data and puts it back whole, then marks the change. An
        // existing history under the same key is replaced.
        VersionStore::File file = store->versions().data();
        VersionStore::History history;
        history.baselineTaken = true;
        history.versions = versions;
        // The list must run from oldest to newest, because the next number is taken from its last
        // entry: versions 1 and 2 give 3, and an empty list gives 1.
        history.nextNumber = versions.isEmpty() ? 1 : versions.back().number + 1;
        file.snippets.insert(VersionStore::historyKey(id), history);
        store->versions().setData(file);
        store->versions().markChanged();
    }
    // Makes one edit and one saved version per text, in order. A snippet must be selected first,
    // since the selected id is dereferenced unchecked.
    void saveVersions(const QStringList& texts) {
        for (const QString& text : texts) {
            // Read again on each pass so that the edit starts from the snippet as the previous
            // save left it.
            Snippet edited = *EditorBinding::current(*store, *model.list().selectedID());
            edited.text = text;
            model.applyEdit(edited);
            model.versionActions().saveVersion();
        }
    }
    // Valid after showArea, which creates the area this reaches into.
    SnippetHistoryInspector& inspector() const { return area->inspector(); }

    std::unique_ptr<SnippetHistoryArea> area;
};

// Both rules are static functions of their arguments, so this test needs no store, model or
// window.
TEST(SnippetHistoryInspectorRulesTest, StylesAndTheComparedSide) {
    // Ordered oldest first, the order in which the store's lists are read elsewhere in these
    // tests. The distinct texts let a current text match one version at most.
    const QList<VersionStore::Version> history = {
        savedVersion(1, QStringLiteral("a"), VersionStore::Kind::saved),
        savedVersion(2, QStringLiteral("b"), VersionStore::Kind::saved),
        savedVersion(3, QStringLiteral("c"), VersionStore::Kind::saved)};
    using Side = SnippetHistoryInspector::CompareSide;
    // An empty optional means nothing is compared at all. A default Side is different: a
    // comparison is open, but its other side is none of the listed versions.
    struct SideCase {
        const char* name;
        std::optional<qint64> selected;
        VersionCompareTarget target;
        QString current;
        std::optional<Side> side;
    };
    // With version 3 selected, previous steps to 2 and two back steps to 1. Version 1 has nothing
    // older, so the current text decides: "b" is the text of version 2, which becomes the side,
    // while "x" matches no version and leaves a default Side. Number 9 is not in the history and
    // counts as no selection.
    const std::vector<SideCase> sides = {
        {"nothing selected", std::nullopt, VersionCompareTarget::current, "b", std::nullopt},
        {"a vanished version", 9, VersionCompareTarget::current, "b", std::nullopt},
        {"previous", 3, VersionCompareTarget::previous, "x", Side{2}},
        {"two back", 3, VersionCompareTarget::twoBack, "x", Side{1}},
        {"oldest with previous, text matches", 1, VersionCompareTarget::previous, "b", Side{2}},
        {"oldest with previous, no match", 1, VersionCompareTarget::previous, "x", Side{}},
    };
    for (const SideCase& row : sides) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SnippetHistoryInspector::compareSide(row.selected, row.target, history, row.current),
                  row.side);
    }
    // Describes the state around one row; the row being styled is version 2 in all the cases.
    struct StyleCase {
        const char* name;
        std::optional<qint64> selected;
        std::optional<qint64> highlighted;
        std::optional<Side> side;
        Style style;
    };
    // The first case meets three conditions at once and shows that selection wins over both the
    // restore highlight and the compared side. In the last, the compared side is version 1, so row
    // 2 stays plain.
    const std::vector<StyleCase> styles = {
        {"selected and restored", 2, 2, Side{2}, Style::selected},
        {"restored", std::nullopt, 2, std::nullopt, Style::restored},
        {"compared", 3, std::nullopt, Side{2}, Style::compared},
        {"plain", 3, std::nullopt, Side{1}, Style::plain},
    };
    for (const StyleCase& row : styles) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SnippetHistoryInspector::rowStyle(2, row.selected, row.highlighted, row.side), row.style);
    }
}

// Adding a snippet does not create a version by itself, so the list starts out empty. The footer
// still shows its two buttons, but disabled, as there is nothing to delete.
TEST_F(HistoryTest, WithoutVersionsTheListSaysSoAndTheFooterButtonsAreOff) {
    const Snippet snippet = addSnippet(QStringLiteral("Plain"), QStringLiteral("text"));
    showArea(snippet);
    EXPECT_TRUE(inspector().showsEmptyText());
    EXPECT_FALSE(inspector().currentTextRow()->isVisibleTo(&inspector()));
    EXPECT_TRUE(inspector().showsFooterActions());
    EXPECT_FALSE(inspector().deleteOlderButton().isEnabled());
    EXPECT_FALSE(inspector().clearButton().isEnabled());
}

TEST_F(HistoryTest, TheFirstEditShowsTheBaselineCardAndTheCurrentTextRow) {
    const Snippet snippet = addSnippet(QStringLiteral("Plain"), QStringLiteral("text"));
    showArea(snippet);
    Snippet edited = snippet;
    edited.text = QStringLiteral("text!");
    // An edit without a save is enough to create version 1. It appears as the baseline card
    // instead of a row, which is why the list of shown numbers stays empty below.
    model.applyEdit(edited);
    ASSERT_EQ(store->versions().versions(snippet.id).size(), 1);
    EXPECT_TRUE(inspector().baselineCard().isVisibleTo(&inspector()));
    EXPECT_EQ(inspector().baselineCard().title(), QStringLiteral("Version 1"));
    EXPECT_TRUE(inspector().shownVersionNumbers().isEmpty());
    EXPECT_FALSE(inspector().showsFooterActions());
    EXPECT_EQ(inspector().footerTexts().size(), 2);
    ASSERT_TRUE(inspector().currentTextRow()->isVisibleTo(&inspector()));
    // The new text "text!" has 5 characters and the baseline "text" has 4, hence the +1.
    EXPECT_EQ(inspector().currentTextRow()->details(),
              QStringList{QStringLiteral("Not saved as a version · 5 characters · +1")});

    // The card's button goes through the same selected version number as a click on a row, and
    // that opens the comparison.
    inspector().baselineCard().compareButton().click();
    EXPECT_EQ(model.versionActions().selectedVersionNumber(), 1);
    ASSERT_NE(area->comparison(), nullptr);
}

TEST_F(HistoryTest, VersionsAreListedNewestFirstWithTrashButtonsOnlyWhileNothingIsSelected) {
    const Snippet snippet = addSnippet(QStringLiteral("Plain"), QStringLiteral("zero"));
    showArea(snippet);
    saveVersions({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    const QList<qint64> numbers = inspector().shownVersionNumbers();
    // A lower bound, because the first edit leaves a version of its own besides the three saves.
    ASSERT_GE(numbers.size(), 3);
    // Reading the list backwards must give rising numbers, so the list itself falls: 4, 3, 2
    // passes because it reads 2, 3, 4 from the end.
    EXPECT_TRUE(std::is_sorted(numbers.rbegin(), numbers.rend()));
    // The newest version already holds the current text and carries the "Current" note, so a
    // separate row for that text would repeat it.
    EXPECT_FALSE(inspector().currentTextRow()->isVisibleTo(&inspector()));
    const qint64 newest = numbers.front();
    EXPECT_EQ(inspector().versionRow(newest)->titleNote(), QStringLiteral("Current"));
    ASSERT_NE(inspector().versionRow(newest)->trashButton(), nullptr);
    EXPECT_TRUE(inspector().versionRow(newest)->trashButton()->isVisibleTo(&inspector()));

    // Emits the row's signal directly, so the test depends on neither mouse position nor
    // scrolling.
    emit inspector().versionRow(numbers[1])->clicked();
    EXPECT_EQ(model.versionActions().selectedVersionNumber(), numbers[1]);
    EXPECT_EQ(inspector().versionRow(numbers[1])->style(), Style::selected);
    // The other side is the newest version, not the one just before the selected row. Its trash
    // button goes away with the selection although the row itself is not selected.
    EXPECT_EQ(inspector().versionRow(newest)->style(), Style::compared);
    EXPECT_FALSE(inspector().versionRow(newest)->trashButton()->isVisibleTo(&inspector()));
    EXPECT_FALSE(inspector().showsFooterActions());

    // Leaving the comparison clears the selected number, and the comparison view is gone with it.
    area->comparison()->backButton().click();
    EXPECT_FALSE(model.versionActions().selectedVersionNumber());
    EXPECT_EQ(area->comparison(), nullptr);
}

TEST_F(HistoryTest, ReadersMeetTheRowsAsDrawnAndPressingOneSelectsIt) {
    const Snippet snippet = addSnippet(QStringLiteral("Plain"), QStringLiteral("zero"));
    showArea(snippet);
    // Each save after the first adds the newest row after the rows made before it.
    saveVersions({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    const QList<qint64> drawn = inspector().shownVersionNumbers();
    ASSERT_GE(drawn.size(), 3);
    // The rows share one parent widget, and the order of its accessible children is the order a
    // screen reader meets them in.
    QAccessibleInterface* list =
        QAccessible::queryAccessibleInterface(inspector().versionRow(drawn.front())->parentWidget());
    ASSERT_NE(list, nullptr);
    QList<qint64> read;
    QList<QAccessibleInterface*> rows;
    for (int index = 0; index < list->childCount(); ++index) {
        QAccessibleInterface* child = list->child(index);
        // Keeps the children that are version rows and skips the rest, without changing their
        // order. The two lists grow together, so an index means the same row in both.
        for (qint64 number : drawn) {
            if (child && child->object() == inspector().versionRow(number)) {
                read.append(number);
                rows.append(child);
            }
        }
    }
    EXPECT_EQ(read, drawn);

    // Each row is a selectable button read by its label alone; Press does what a click does.
    QAccessibleInterface* second = rows.value(1);
    // QList::value gives a null pointer for a missing index, so finding fewer than two rows fails
    // here instead of reading past the end.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->role(), QAccessible::Button);
    EXPECT_TRUE(second->state().selectable);
    EXPECT_FALSE(second->state().selected);
    EXPECT_TRUE(second->text(QAccessible::Name).startsWith(QStringLiteral("Version %1.").arg(drawn[1])));
    ASSERT_NE(second->actionInterface(), nullptr);
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Waits, so that a press handled later from the event loop passes too.
    ASSERT_TRUE(waitUntil([&] { return model.versionActions().selectedVersionNumber() == drawn[1]; }));
    EXPECT_TRUE(second->state().selected);
    // Its lines are in its name, not its children.
    for (int index = 0; index < second->childCount(); ++index)
        EXPECT_EQ(qobject_cast<QLabel*>(second->child(index)->object()), nullptr) << index;
}

TEST_F(HistoryTest, UndoingTheSaveOfTheComparedVersionBringsTheEditorBack) {
    const Snippet snippet = addSnippet(QStringLiteral("Plain"), QStringLiteral("zero"));
    showArea(snippet);
    saveVersions({QStringLiteral("one")});
    // The store lists versions oldest first, so the last one is the save that undo is about to
    // take back.
    const qint64 newest = store->versions().versions(snippet.id).back().number;
    model.versionActions().setSelectedVersionNumber(newest);
    ASSERT_NE(area->comparison(), nullptr);
    // Undo removes the version being compared. The selection must go with it, or the area would
    // keep comparing a version that no longer exists.
    undoManager.undo();
    EXPECT_FALSE(model.versionActions().selectedVersionNumber());
    EXPECT_EQ(area->comparison(), nullptr);
    EXPECT_TRUE(area->detail()->isVisibleTo(area.get()));
}

TEST_F(HistoryTest, DeleteOlderAndClearAskFirstAndCanBeUndone) {
    const Snippet snippet = addSnippet(QStringLiteral("Plain"), QStringLiteral("zero"));
    showArea(snippet);
    saveVersions({QStringLiteral("one"), QStringLiteral("two")});
    const qsizetype before = store->versions().versions(snippet.id).size();
    // With fewer than two versions, deleting the older ones would change nothing and the later
    // count of 1 would prove nothing.
    ASSERT_GE(before, 2);

    // The answer is an index into the alert's buttons: 0 is Cancel, which leaves the count as it
    // was, and 1 confirms.
    alerts.answerWith = 0;
    inspector().deleteOlderButton().click();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.back().alert.messageText, SnippetHistoryInspector::deleteOlderTitle);
    EXPECT_EQ(alerts.shown.back().alert.buttons,
              (QStringList{QStringLiteral("Cancel"), QStringLiteral("Delete Older Versions")}));
    EXPECT_EQ(store->versions().versions(snippet.id).size(), before);

    alerts.answerWith = 1;
    inspector().deleteOlderButton().click();
    EXPECT_EQ(store->versions().versions(snippet.id).size(), 1);
    // The answer is still 1 from the step before, so clearing is confirmed as well.
    inspector().clearButton().click();
    EXPECT_EQ(alerts.shown.back().alert.messageText, SnippetHistoryInspector::clearTitle);
    EXPECT_EQ(alerts.shown.back().alert.informativeText,
              QStringLiteral("Your snippet's current text stays. Undo with Ctrl+Z."));
    EXPECT_TRUE(store->versions().versions(snippet.id).isEmpty());
    EXPECT_EQ(undoManager.undoActionName(), QStringLiteral("Clear History"));
    // Takes back the clear alone: one version returns, not the number there was before the older
    // ones were deleted.
    undoManager.undo();
    EXPECT_EQ(store->versions().versions(snippet.id).size(), 1);
}

// The history column alone, short enough that its list scrolls.
class ShortHistoryTest : public HistoryTest {
protected:
    // Builds the column, restores the oldest version and returns its highlighted row, or null if
    // no version is highlighted. The animation setting has to be chosen before this call, because
    // the column is constructed here.
    HistoryRow* restoreOldest() {
        const Snippet snippet = addSnippet(QStringLiteral("Plain"), QStringLiteral("zero"));
        saveVersions(
            {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")});
        column = std::make_unique<SnippetHistoryInspector>(model, undoManager, scheduler,
                                                           services.animationsEnabled);
        column->resize(SnippetHistoryInspector::columnWidth, 300);
        column->show();
        column->setSnippet(*EditorBinding::current(*store, snippet.id));
        // Lets the rows get their layout before the restore, since scrolling to a row needs its
        // position.
        QApplication::processEvents();
        const QList<VersionStore::Version> versions = store->versions().versions(snippet.id);
        // The store's first version is the oldest and the list shows the newest first, so the
        // target lies at the far end of the column and has to be scrolled to.
        model.versionActions().restoreVersion(versions.front());
        // No area surrounds the column here, so the test itself hands it the restored snippet.
        column->setSnippet(*EditorBinding::current(*store, snippet.id));
        return model.versionActions().highlightedRestoreVersionNumber()
                   ? column->versionRow(*model.versionActions().highlightedRestoreVersionNumber())
                   : nullptr;
    }
    // Belongs to the derived fixture, so it is destroyed before the model and undo manager it was
    // given.
    std::unique_ptr<SnippetHistoryInspector> column;
};

TEST_F(ShortHistoryTest, ARestoredVersionIsHighlightedAndScrolledToWithA200msAnimation) {
    HistoryRow* row = restoreOldest();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->style(), Style::restored);
    // Right after the restore the highlight is still fading in; full strength is 1.
    EXPECT_LT(row->restoredStrength(), 1);
    ASSERT_NE(column->scrollAnimation(), nullptr);
    EXPECT_EQ(column->scrollAnimation()->duration(), 200);
    // The animation pointer becomes null once scrolling has ended, so this waits for both effects
    // to finish.
    EXPECT_TRUE(waitUntil([&] { return row->restoredStrength() == 1 && !column->scrollAnimation(); }));
}

TEST_F(ShortHistoryTest, WithAnimationsOffTheHighlightAndTheScrollAreImmediate) {
    animations = false;
    HistoryRow* row = restoreOldest();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->restoredStrength(), 1);
    EXPECT_EQ(column->scrollAnimation(), nullptr);
    // The row's top left corner is mapped into viewport coordinates; lying inside the viewport
    // means it can be seen. The scroll bar value above 0 shows that the column did move, not that
    // the row happened to fit.
    const QRect shown = column->scrollArea().viewport()->rect();
    const QPoint top = row->mapTo(column->scrollArea().viewport(), QPoint());
    EXPECT_TRUE(shown.contains(top));
    EXPECT_GT(column->scrollArea().verticalScrollBar()->value(), 0);
}

// A directory takes the name versions.json in the store's folder, so no file can be written at
// that path.
class UnwritableHistoryTest : public HistoryTest {
protected:
    UnwritableHistoryTest()
        : HistoryTest([](const QString& folder) { QDir(folder).mkdir(QStringLiteral("versions.json")); }) {}
};

TEST_F(UnwritableHistoryTest, DeleteButtonsAreDisabledWhenTheHistoryCannotBeWritten) {
    const Snippet snippet = addSnippet(QStringLiteral("Plain"), QStringLiteral("b"));
    ASSERT_FALSE(store->versions().writable());
    // The history is put in place by hand, with version 2 holding the snippet's current text.
    setHistory(snippet.id, {savedVersion(1, QStringLiteral("a"), VersionStore::Kind::saved),
                            savedVersion(2, QStringLiteral("b"), VersionStore::Kind::saved)});
    showArea(snippet);
    ASSERT_NE(inspector().versionRow(2), nullptr);
    ASSERT_NE(inspector().versionRow(2)->trashButton(), nullptr);
    EXPECT_FALSE(inspector().versionRow(2)->trashButton()->isEnabled());
    EXPECT_FALSE(inspector().deleteOlderButton().isEnabled());
    EXPECT_FALSE(inspector().clearButton().isEnabled());
    // Calls the deletion directly, past the disabled button, to show that the method refuses as
    // well: both versions remain.
    inspector().deleteHistoryVersion(2);
    EXPECT_EQ(store->versions().versions(snippet.id).size(), 2);
    // Comparing stays possible; restoring does not.
    model.versionActions().setSelectedVersionNumber(1);
    ASSERT_NE(area->comparison(), nullptr);
    EXPECT_FALSE(area->comparison()->restoreButton().isEnabled());
}

TEST_F(HistoryTest, ARecordedDuplicateIsRefusedAndTheOldKeycapsStay) {
    // These are the codes a snippet stores, not Qt key values; the keycaps and the warning show
    // them as H and G.
    const qint64 keyG = 5;
    const qint64 keyH = 4;
    const qint64 controlOption = Snippet::controlModifier | Snippet::optionModifier;
    Snippet first = addSnippet(QStringLiteral("Address"), QStringLiteral("1 Main St"));
    Snippet second = addSnippet(QStringLiteral("Phone"), QStringLiteral("555"));
    // The indices follow the order of adding: 0 is Address with G, 1 is Phone with H. The list is
    // edited as a copy, so it has to be set back.
    QList<Snippet> snippets = store->snippets();
    snippets[0].keyCode = keyG;
    snippets[0].modifiers = controlOption;
    snippets[1].keyCode = keyH;
    snippets[1].modifiers = controlOption;
    store->setSnippets(snippets);
    showArea(second);
    ShortcutRow& row = area->detail()->shortcutRow();
    EXPECT_EQ(row.shownTokens(),
              (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("H")}));

    // Created before recording starts, so that it catches the announcement made on refusal.
    const QSignalSpy spoken(&announcer, &AccessibilityAnnouncer::announced);
    row.keycapButton().click();
    ASSERT_TRUE(row.isRecording());
    ASSERT_NE(row.recorder(), nullptr);
    // Hands the combination straight to the field, without key events. G with these modifiers
    // already belongs to Address, so recording ends and Phone keeps H.
    row.recorder()->field()->acceptCombo(int(keyG), int(controlOption));
    EXPECT_TRUE(waitUntil([&] { return !row.isRecording(); }));
    EXPECT_EQ(area->detail()->warningText(),
              QStringLiteral("Ctrl+Alt+G, Address: Shortcut has already been assigned."));
    EXPECT_EQ(store->snippets()[1].keyCode, keyH);
    EXPECT_EQ(row.shownTokens(),
              (QStringList{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("H")}));
    EXPECT_TRUE(spokenTexts(spoken).contains(area->detail()->warningText()));
    (void)first;

    row.clearAction().trigger();
    EXPECT_FALSE(store->snippets()[1].keyCode);
    EXPECT_EQ(row.shownTokens(), QStringList{QStringLiteral("No shortcut")});
    EXPECT_FALSE(row.clearAction().isVisible());
}

TEST_F(HistoryTest, ThePasteKeystrokePressedInTheRecorderIsRefusedInTheCaptionAndAnnounced) {
    const qint64 keyH = 4;
    const qint64 keyV = 9;
    const qint64 controlOption = Snippet::controlModifier | Snippet::optionModifier;
    addSnippet(QStringLiteral("Address"), QStringLiteral("1 Main St"));
    QList<Snippet> snippets = store->snippets();
    snippets[0].keyCode = keyH;
    snippets[0].modifiers = controlOption;
    store->setSnippets(snippets);
    showArea(store->snippets()[0]);
    ShortcutRow& row = area->detail()->shortcutRow();

    const QSignalSpy spoken(&announcer, &AccessibilityAnnouncer::announced);
    row.keycapButton().click();
    ASSERT_TRUE(row.isRecording());
    ASSERT_NE(row.recorder(), nullptr);
    // The key presses below name no target widget, so the recorder's field must hold the focus
    // first.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == row.recorder()->field(); }));
    const std::pair<Qt::KeyboardModifiers, QString> refused[] = {
        {Qt::ControlModifier, u"Ctrl+V is the paste keystroke Keyquill sends. Choose another shortcut."_qs},
        {Qt::ControlModifier | Qt::ShiftModifier,
         u"Ctrl+Shift+V is the paste keystroke Keyquill sends. Choose another shortcut."_qs},
    };
    // A refused paste keystroke leaves the recorder open, unlike a duplicate, so both chords are
    // pressed in one recording. The spy is never emptied, yet a count of 1 holds for each because
    // the sentences differ.
    for (const auto& [modifiers, sentence] : refused) {
        SCOPED_TRACE(sentence.toStdString());
        pressKey(Qt::Key_V, modifiers, int(keyV));
        EXPECT_TRUE(row.isRecording());
        EXPECT_EQ(area->detail()->warningText(), sentence);
        EXPECT_EQ(spokenTexts(spoken).count(sentence), 1);
        EXPECT_EQ(store->snippets()[0].keyCode, keyH);
        EXPECT_EQ(store->snippets()[0].modifiers, controlOption);
    }

    // Another chord on V is the user's to take, and the caption goes.
    pressKey(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, int(keyV));
    EXPECT_TRUE(waitUntil([&] { return !row.isRecording(); }));
    EXPECT_EQ(store->snippets()[0].keyCode, keyV);
    EXPECT_EQ(store->snippets()[0].modifiers, controlOption);
    EXPECT_EQ(area->detail()->warningText(), QString());
}

} // namespace
