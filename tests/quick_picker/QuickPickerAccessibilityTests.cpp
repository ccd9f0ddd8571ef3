/*
 * Reads the quick picker through Qt's accessibility interfaces, as assistive software would, and
 * compares roles, names, states and results with what the picker shows. QuickPickerRig supplies
 * the controller, typed text and keys, and records announcements. The fixture fills the library
 * and then opens the panel, while the text-setting test builds a new rig for each way of editing.
 * Changes made through accessibility must filter the list just as typing does.
 */
#include "tests/quick_picker/QuickPickerRig.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace keys;

namespace {

QList<Snippet> threeSnippets() {
    // The words matter to the tests: "agen" occurs in Agenda alone, and no label or text contains
    // an "x".
    return {pickerSnippet("Email signature", "Best regards", s, option | command),
            pickerSnippet("Address", "12 Main Street"), pickerSnippet("Agenda", "Monday", j, command)};
}

QAccessibleInterface* accessible(QObject* object) {
    // Qt keeps the interface in its own cache, so callers must not delete it. The result is null
    // when the object has no interface.
    return QAccessible::queryAccessibleInterface(object);
}

// The interfaces under `parent` whose object is a `T`.
template <typename T> QList<QAccessibleInterface*> childrenOfType(QAccessibleInterface* parent) {
    QList<QAccessibleInterface*> found;
    for (int index = 0; index < parent->childCount(); ++index) {
        // An interface need not stand for a QObject. Its object is then null, qobject_cast passes
        // the null on, and the child is skipped.
        if (qobject_cast<T*>(parent->child(index)->object()) != nullptr)
            found.append(parent->child(index));
    }
    return found;
}

// The panel open on three snippets, the first selected, as a screen reader reads it.
class QuickPickerAccessibility : public testing::Test {
protected:
    void SetUp() override {
        rig.setLibrary(threeSnippets());
        rig.open();
    }

    QAccessibleInterface* field() { return accessible(&rig.controller.searchField()); }
    // The cell of `row` in the list of matches.
    QAccessibleInterface* cell(int row) {
        QAccessibleInterface* table = accessible(&rig.controller.table());
        // The table is reached through its table interface, which counts rows and columns from 0.
        return table->tableInterface()->cellAt(row, 0);
    }

    QuickPickerRig rig;
};

TEST_F(QuickPickerAccessibility, ThePanelIsAWindowAndItsPartsHaveNames) {
    QAccessibleInterface* panel = accessible(&rig.controller.panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->role(), QAccessible::Window);
    EXPECT_EQ(panel->text(QAccessible::Name), u"Quick Picker"_qs);
    EXPECT_EQ(field()->role(), QAccessible::EditableText);
    EXPECT_EQ(field()->text(QAccessible::Name), u"Search snippets"_qs);
    EXPECT_EQ(accessible(&rig.controller.table())->text(QAccessible::Name), u"Matching snippets"_qs);

    // The clear button shows once there is text; it is named and clears the search when pressed.
    rig.type(u"agen"_qs);
    const QList<QAccessibleInterface*> buttons = childrenOfType<QToolButton>(field());
    // This has to stop the test on a wrong count, since first() must not be called on an empty
    // list.
    ASSERT_EQ(buttons.size(), 1);
    QAccessibleInterface* clear = buttons.first();
    EXPECT_FALSE(clear->state().invisible);
    EXPECT_EQ(clear->text(QAccessible::Name), u"Clear search"_qs);
    ASSERT_NE(clear->actionInterface(), nullptr);
    // Pressing goes through the action interface, the route assistive software takes, and not
    // through a simulated mouse click.
    clear->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(rig.controller.searchField().text(), QString());
    // An emptied search must bring back all three rows in library order, not just leave the field
    // blank.
    EXPECT_EQ(rig.rowLabels(), (QStringList{u"Email signature"_qs, u"Address"_qs, u"Agenda"_qs}));
}

TEST(QuickPickerAccessibilityText, TextSetThroughAccessibilityFilters) {
    struct Case {
        const char* name;
        std::function<void(QAccessibleInterface*)> set;
    };
    // Each case starts with "x" in the field, so the range from 0 to 1 covers the whole text and
    // each edit ends with "agen".
    const std::vector<Case> cases = {
        {"the value", [](QAccessibleInterface* field) { field->setText(QAccessible::Value, u"agen"_qs); }},
        {"replaced text",
         [](QAccessibleInterface* field) { field->editableTextInterface()->replaceText(0, 1, u"agen"_qs); }},
        {"deleted, then inserted text",
         [](QAccessibleInterface* field) {
             // This leaves the field empty for a moment, so the filter passes through the full
             // list before the insertion narrows it to one row.
             field->editableTextInterface()->deleteText(0, 1);
             field->editableTextInterface()->insertText(0, u"agen"_qs);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QuickPickerRig rig;
        rig.setLibrary(threeSnippets());
        rig.open();
        // Starting from no matches means that the row, the selection and the count checked below
        // must all come from the accessibility edit.
        rig.type(u"x"_qs);
        ASSERT_EQ(rig.countText(), u"No matching snippets"_qs);
        // Announcements made while opening and typing are dropped, so the one found below was
        // caused by the edit.
        rig.announced.clear();
        QAccessibleInterface* field = accessible(&rig.controller.searchField());
        ASSERT_NE(field->editableTextInterface(), nullptr);
        test.set(field);
        EXPECT_EQ(rig.rowLabels(), QStringList{u"Agenda"_qs});
        EXPECT_EQ(rig.selectedLabel(), u"Agenda"_qs);
        EXPECT_EQ(rig.countText(), u"1 matching snippet"_qs);
        EXPECT_TRUE(rig.announced.contains(u"1 matching snippet"_qs));
    }
}

// The keyboard stays in the search field, so only the field says it has focus; the row the picker would
// paste is selected.
TEST_F(QuickPickerAccessibility, OnlyTheSearchFieldReportsFocus) {
    // The first row is selected when the panel opens, and the Down key at the end of the first
    // pass selects the second. The other row checked is 1 - row: row 1 in the first pass, row 0 in
    // the second.
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(field()->state().focused);
        EXPECT_FALSE(accessible(&rig.controller.table())->state().focused);
        EXPECT_TRUE(cell(row)->state().selected);
        EXPECT_FALSE(cell(row)->state().focused);
        EXPECT_FALSE(cell(1 - row)->state().selected);
        EXPECT_FALSE(cell(1 - row)->state().focused);
        rig.key(Qt::Key_Down);
    }
}

} // namespace
