/*
 * Runs the picker's search from real key events through to the rows, the count text, the selected
 * row and the recorded announcements. A test fills the store through a QuickPickerRig, opens the
 * panel where it needs to, and then types, moves the selection or changes the library. The rig
 * keeps its query, selection and announcements from one action to the next, so the tests either
 * build a fresh rig per case or rely on the steps running in order. Where one action's
 * announcements are compared, the recorded list is cleared just before it.
 */
#include "tests/quick_picker/QuickPickerRig.h"

#include <gtest/gtest.h>

using namespace keys;

namespace {

// Library order puts a text-only hit before a label hit, and two snippets have no label.
QList<Snippet> mixedLibrary() {
    // "email" is in the second text and the third label, "regards" in the third text alone and
    // "street" in the fourth text alone, so an expected list also shows which part of a snippet
    // was matched.
    return {
        pickerSnippet(QString(), "Meeting link: https://example.org/room"),
        pickerSnippet(QString(), "Thanks for your email"),
        pickerSnippet("Email signature", "Best regards, Ana", s, option | command),
        pickerSnippet("Address", "12 Main Street"),
        pickerSnippet(u"Caf\u00E9 hours"_qs, "9 to 5"),
    };
}

TEST(QuickPickerFilter, KeepsLibraryOrderAndMatchesLabelNameAndText) {
    struct Case {
        const char* name;
        QString query;
        QStringList expected;
        QString count;
    };
    // Stands in the rows for a missing label and is searched like one, which is why "untitled"
    // finds the first two snippets although neither contains the word.
    const QString untitled = QStringLiteral("Untitled snippet");
    const std::vector<Case> cases = {
        {"empty query lists all",
         QString(),
         {untitled, untitled, "Email signature", "Address", u"Caf\u00E9 hours"_qs},
         "5 matching snippets"},
        {"case is ignored, text hits keep their place",
         "EMAIL",
         {untitled, "Email signature"},
         "2 matching snippets"},
        {"a match in the text only", "regards", {"Email signature"}, "1 matching snippet"},
        {"untitled finds the unnamed", "untitled", {untitled, untitled}, "2 matching snippets"},
        {"one hit", "street", {"Address"}, "1 matching snippet"},
        {"no hit", "zebra", {}, "No matching snippets"},
        {"decomposed accent finds the composed one",
         u"cafe\u0301"_qs,
         {u"Caf\u00E9 hours"_qs},
         "1 matching snippet"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh rig per case: open() asserts that the panel is hidden, and typing would
        // otherwise add to the query of the case before.
        QuickPickerRig rig;
        rig.setLibrary(mixedLibrary());
        rig.open();
        rig.type(test.query);
        // For the accent case the field must still hold five characters, "cafe" and the combining
        // mark, so the match with the composed letter comes from the comparison and not from the
        // field rewriting its text.
        EXPECT_EQ(rig.controller.searchField().text(), test.query);
        EXPECT_EQ(rig.rowLabels(), test.expected);
        EXPECT_EQ(rig.countText(), test.count);
        // The first match is selected after typing, or nothing when there is no match; the
        // condition also keeps expected[0] from being read on an empty list.
        EXPECT_EQ(rig.selectedLabel(),
                  test.expected.isEmpty() ? std::nullopt : std::optional(test.expected[0]));
    }
}

TEST(QuickPickerFilter, CountsTwelveAndSaysWhenTheLibraryIsEmpty) {
    QuickPickerRig rig;
    QList<Snippet> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.append(pickerSnippet(QStringLiteral("Snippet %1").arg(i), "text"));
    rig.setLibrary(twelve);
    // Checked before open(), so the count has to follow the store while the panel is still hidden.
    EXPECT_EQ(rig.countText(), "12 matching snippets");

    rig.setLibrary({});
    // Without true, open() would drop the announcement that the next lines compare.
    rig.open(true);
    EXPECT_EQ(rig.countText(), "No snippets yet");
    // One entry, not two: with no row selected, no selection follows the count.
    EXPECT_EQ(rig.announced, QStringList{"No snippets yet"});
    // A query doesn't change what an empty library says.
    rig.type("x");
    EXPECT_EQ(rig.countText(), "No snippets yet");
}

TEST(QuickPickerFilter, EmptyLibraryIgnoresReturnAndArrows) {
    QuickPickerRig rig;
    rig.open();
    // Both routes are tried for these keys: key() sends to the search field, panelKey() first
    // takes the focus from the field and sends to the panel.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return, Qt::Key_Enter}) {
        rig.key(key);
        rig.panelKey(key);
    }
    EXPECT_FALSE(rig.selectedLabel().has_value());
    EXPECT_TRUE(rig.pastes.empty());
    EXPECT_TRUE(rig.announced.isEmpty());
    EXPECT_TRUE(rig.controller.isKeyWindow());
}

TEST(QuickPickerFilter, AnnouncesTheCountWhenItChangesAndTheSelectionOnEveryReload) {
    QuickPickerRig rig;
    // The texts are all "x", so the queries below can match labels alone: "a" is in all three,
    // "ag" only in "Agenda", "agq" in none.
    rig.setLibrary({pickerSnippet("Email signature", "x", s, option | command), pickerSnippet("Address", "x"),
                    pickerSnippet("Agenda", "x", j, command)});
    const QString email = u"Email signature, shortcut Alt-Super-S"_qs;
    const QString agenda = u"Agenda, shortcut Super-J"_qs;

    rig.open(true);
    // The count comes first and the selected row second.
    EXPECT_EQ(rig.announced, (QStringList{"3 matching snippets", email}));

    struct Step {
        const char* name;
        std::function<void(QuickPickerRig&)> action;
        QStringList expected;
    };
    // The steps share one rig and must stay in this order: the query grows from "a" to "ag" to
    // "agq", and Backspace brings back "ag", which is still in the field when the library changes.
    const std::vector<Step> steps = {
        {"same count: only the selection", [](QuickPickerRig& r) { r.type("a"); }, {email}},
        {"fewer rows", [](QuickPickerRig& r) { r.type("g"); }, {"1 matching snippet", agenda}},
        {"down on the last row", [](QuickPickerRig& r) { r.key(Qt::Key_Down); }, {agenda}},
        {"nothing left", [](QuickPickerRig& r) { r.type("q"); }, {"No matching snippets"}},
        {"back again", [](QuickPickerRig& r) { r.key(Qt::Key_Backspace); }, {"1 matching snippet", agenda}},
        {"library change while shown, same count",
         [](QuickPickerRig& r) {
             // A local copy, so the edit reaches the picker through setLibrary(). "Addresses"
             // doesn't match "ag" either, so the list is reloaded with one row as before and just
             // the selection is said.
             QList<Snippet> snippets = r.hotKeys.store->snippets();
             snippets[1].label = "Addresses";
             r.setLibrary(snippets);
         },
         {agenda}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        rig.announced.clear();
        step.action(rig);
        EXPECT_EQ(rig.announced, step.expected);
    }

    // Hidden, the list follows the library silently.
    rig.key(Qt::Key_Escape);
    rig.announced.clear();
    rig.setLibrary({pickerSnippet("Agenda", "x")});
    EXPECT_TRUE(rig.announced.isEmpty());
    EXPECT_EQ(rig.countText(), "1 matching snippet");
}

TEST(QuickPickerFilter, ArrowsStopAtTheEndsAndEveryReloadSelectsTheFirstRowAgain) {
    QuickPickerRig rig;
    rig.setLibrary({pickerSnippet("One", "x"), pickerSnippet("Two", "x"), pickerSnippet("Three", "x")});
    rig.open();

    struct Move {
        Qt::Key key;
        QString selected;
    };
    // The moves build on one another: Up on the first row and Down on the last stay put, and the
    // final Down leaves "Three" selected, so the jump back to "One" after the draft can be seen.
    const std::vector<Move> moves = {{Qt::Key_Up, "One"},     {Qt::Key_Down, "Two"}, {Qt::Key_Down, "Three"},
                                     {Qt::Key_Down, "Three"}, {Qt::Key_Up, "Two"},   {Qt::Key_Down, "Three"}};
    for (const Move& move : moves) {
        SCOPED_TRACE(move.selected.toStdString());
        rig.announced.clear();
        rig.key(move.key);
        EXPECT_EQ(rig.selectedLabel(), move.selected);
        // Also at an end, the row is read out again.
        EXPECT_EQ(rig.announced, QStringList{move.selected + ", shortcut No shortcut"});
    }

    // A draft changes nothing shown, yet the list is rebuilt and starts at the top.
    const QUuid third = rig.hotKeys.store->snippets().at(2).id;
    rig.hotKeys.store->setDraft(QStringLiteral("edited"), third, false);
    // Makes sure the store took the draft; otherwise the selection check below would be judging a
    // change that never took place.
    ASSERT_EQ(rig.hotKeys.store->draftRevision(), 1);
    EXPECT_EQ(rig.selectedLabel(), "One");

    // Selects row 1 before "t" removes "One". If the row number were kept, "Three" would be
    // selected; starting at the top gives "Two".
    rig.key(Qt::Key_Down);
    rig.type("t");
    EXPECT_EQ(rig.rowLabels(), (QStringList{"Two", "Three"}));
    EXPECT_EQ(rig.selectedLabel(), "Two");
}

TEST(QuickPickerFilter, FollowsTheLibraryFromTheStartWhileHidden) {
    QuickPickerRig rig;
    EXPECT_EQ(rig.countText(), "No snippets yet");
    rig.setLibrary({pickerSnippet("One", "x")});
    EXPECT_FALSE(rig.controller.panel().isVisible());
    EXPECT_EQ(rig.rowLabels(), QStringList{"One"});
    EXPECT_EQ(rig.selectedLabel(), "One");
    EXPECT_TRUE(rig.announced.isEmpty());
}

} // namespace
