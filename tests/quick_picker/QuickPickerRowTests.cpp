/*
 * Compares how a snippet's shortcut and its problem are put into words, shown in a row and
 * painted. The spoken text is tested first on its own, with the three problem flags passed in
 * directly; the row tests then set the same problems on the status board and read them back
 * through the table's model, the controller and the pixels of the drawn table. The last test fixes
 * the panel's texts, size and focus rules, which do not depend on the library.
 */
#include "hotkeys/SpokenShortcut.h"
#include "quick_picker/QuickPickerRowModel.h"
#include "tests/quick_picker/QuickPickerRig.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace keys;

namespace {

TEST(SpokenShortcut, SaysModifiersAsWordsWithTheFirstProblemThatApplies) {
    struct Case {
        const char* name;
        std::optional<qint64> keyCode;
        std::optional<qint64> modifiers;
        // Any mix may be set, but one problem at most is said: invalid comes before duplicate, and
        // duplicate before conflicted.
        bool conflicted, invalid, duplicate;
        QString expected;
    };
    // The shortcut and the problem are worked out separately. A key code without modifiers counts
    // as no shortcut, yet a problem flag still adds its text after the comma.
    const std::vector<Case> cases = {
        {"plain", s, option | command, false, false, false, "Alt-Super-S"},
        {"all four in display order", k, control | option | shift | command, false, false, false,
         "Control-Alt-Shift-Super-K"},
        {"arrow names stay as shown", 126, control, false, false, false, u"Control-\u2191"_qs},
        {"conflicted", s, option | command, true, false, false, "Alt-Super-S, couldn't register"},
        {"duplicate wins over conflicted", s, option | command, true, false, true,
         "Alt-Super-S, another snippet already uses this shortcut"},
        {"invalid wins over both", s, option | command, true, true, true,
         u"Alt-Super-S, can't be used \u2014 record it again"_qs},
        {"no shortcut", std::nullopt, std::nullopt, false, false, false, "No shortcut"},
        {"half a shortcut", s, std::nullopt, false, false, false, "No shortcut"},
        {"a problem without a shortcut is still said", s, std::nullopt, true, true, true,
         u"No shortcut, can't be used \u2014 record it again"_qs},
        {"a duplicate without a shortcut", std::nullopt, std::nullopt, true, false, true,
         "No shortcut, another snippet already uses this shortcut"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Snippet snippet = pickerSnippet("Label", "text", test.keyCode, test.modifiers);
        EXPECT_EQ(SpokenShortcut::forSnippet(snippet, test.conflicted, test.invalid, test.duplicate),
                  test.expected);
    }
}

// One snippet per problem set and one without a problem, as the rows show and describe them.
class QuickPickerRows : public testing::Test {
protected:
    void SetUp() override {
        rig.setLibrary({pickerSnippet("Email signature", "x", s, option | command),
                        pickerSnippet("Fine", "x"), pickerSnippet(QString(), "x", j, command),
                        pickerSnippet("Twin", "x", k, command)});
        const QList<Snippet>& snippets = rig.hotKeys.store->snippets();
        // The problems are set by hand after the library, because the ids come from its snippets.
        // They need not fit the shortcuts: "Twin" counts as a duplicate although no other snippet
        // here uses Super-K. The second snippet gets none.
        rig.hotKeys.board.setConflictedSnippetIDs({snippets[0].id});
        rig.hotKeys.board.setInvalidShortcutIDs({snippets[2].id});
        rig.hotKeys.board.setDuplicateShortcutIDs({snippets[3].id});
    }

    // Asks the model as a table view would, by role, so a test sees the same data as the drawn
    // row.
    QVariant cell(int row, int role) const {
        const QAbstractItemModel& model = *rig.controller.table().model();
        return model.data(model.index(row, 0), role);
    }

    QuickPickerRig rig;
};

TEST_F(QuickPickerRows, ShowNameAndShortcutAndDescribeTheRowWithItsProblem) {
    struct Row {
        QString name;
        // The shown form joins the keys with plus signs, the spoken one in the description with
        // hyphens.
        QString shortcut;
        bool warning;
        QString description;
    };
    const std::vector<Row> expected = {
        {"Email signature", u"Alt+Super+S"_qs, true,
         "Email signature, shortcut Alt-Super-S, couldn't register"},
        {"Fine", "No shortcut", false, "Fine, shortcut No shortcut"},
        {"Untitled snippet", u"Super+J"_qs, true,
         u"Untitled snippet, shortcut Super-J, can't be used \u2014 record it again"_qs},
        {"Twin", u"Super+K"_qs, true, "Twin, shortcut Super-K, another snippet already uses this shortcut"},
    };
    // Stops before the loop if the counts differ, since the loop asks for as many rows as are
    // expected.
    ASSERT_EQ(rig.controller.table().model()->rowCount(), int(expected.size()));
    for (int row = 0; row < int(expected.size()); ++row) {
        SCOPED_TRACE(expected[row].name.toStdString());
        EXPECT_EQ(cell(row, Qt::DisplayRole).toString(), expected[row].name);
        EXPECT_EQ(cell(row, QuickPickerRowModel::shortcutTextRole).toString(), expected[row].shortcut);
        EXPECT_EQ(cell(row, QuickPickerRowModel::hasProblemRole).toBool(), expected[row].warning);
        EXPECT_EQ(cell(row, Qt::AccessibleTextRole).toString(), expected[row].description);
        // The description is reached in two ways, through the model's accessible text and through
        // the controller, and the two must agree.
        EXPECT_EQ(rig.controller.rowDescription(rig.controller.rowAt(row)), expected[row].description);
    }
    // The board is read when a row is asked for, so a fixed problem shows at once.
    rig.hotKeys.board.setConflictedSnippetIDs({});
    // No library change or reload comes in between; the same cell is simply asked again.
    EXPECT_FALSE(cell(0, QuickPickerRowModel::hasProblemRole).toBool());
}

TEST_F(QuickPickerRows, DrawTheOrangeWarningOnlyBesideSnippetsWithAProblem) {
    // Opening also selects the first row, so its warning has to stay recognisable on the
    // selection's background.
    rig.open();
    QTableView& table = rig.controller.table();
    // The test screens have a pixel ratio of 1, so the cell rectangles below can be used directly
    // as pixel positions in the image.
    const QImage image = table.viewport()->grab().toImage();
    const auto orangePixels = [&](int row) {
        const QRect cellRect = table.visualRect(table.model()->index(row, 0));
        int count = 0;
        for (int y = cellRect.top(); y <= cellRect.bottom(); ++y) {
            // Looks at the leftmost 40 pixels of the cell, where the warning is expected, and so
            // leaves out most of the row's text.
            for (int x = cellRect.left(); x < cellRect.left() + 40; ++x) {
                // The limits take in a band of oranges: (255, 150, 0) counts, while white fails on
                // green and blue and a pure red fails on green.
                const QColor colour = image.pixelColor(x, y);
                count +=
                    colour.red() > 200 && colour.green() > 110 && colour.green() < 190 && colour.blue() < 80;
            }
        }
        return count;
    };
    // A lower limit and not an exact number, because blended edge pixels can fall outside the
    // colour band. The row without a problem must have none at all.
    EXPECT_GT(orangePixels(0), 20);
    EXPECT_EQ(orangePixels(1), 0);
    EXPECT_GT(orangePixels(2), 20);
    EXPECT_GT(orangePixels(3), 20);
}

TEST(QuickPickerPanelTexts, UseTheirTextsAndKeepTheSearchFieldFocused) {
    QuickPickerRig rig;
    rig.open();
    EXPECT_EQ(rig.controller.panel().windowTitle(), "Quick Picker");
    EXPECT_EQ(rig.controller.searchField().placeholderText(), "Search snippets");
    EXPECT_EQ(rig.controller.searchField().accessibleName(), "Search snippets");
    EXPECT_EQ(rig.controller.table().accessibleName(), "Matching snippets");
    EXPECT_EQ(rig.controller.table().model()->headerData(0, Qt::Horizontal).toString(), "snippet");
    // The placement tests compute their centred positions from this size.
    EXPECT_EQ(rig.controller.panel().size(), QSize(440, 320));
    EXPECT_EQ(rig.controller.panel().focusWidget(), &rig.controller.searchField());
    // With no focus policy the table can't take the keyboard when it is clicked, so typing keeps
    // going to the search field.
    EXPECT_EQ(rig.controller.table().focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(rig.controller.panel().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

} // namespace
