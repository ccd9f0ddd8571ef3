/*
 * Checks how a snippet's stored key code and modifier bits turn into what a menu row shows: a Qt
 * key equivalent where one exists, otherwise the combination spelled out in the title. Most tests
 * are tables of named cases run through one loop. Rows are built directly from a snippet, a set of
 * ids whose registration failed and a draft flag, so no store, open menu or event loop takes part.
 * The last test covers the sentence about unsaved drafts, which depends on a count alone.
 */
#include "app/MenuBarModel.h"
#include "app/MenuBarView.h"
#include "tests/support/QStringPrinting.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr qint64 command = Snippet::commandModifier;
constexpr qint64 shift = Snippet::shiftModifier;
constexpr qint64 option = Snippet::optionModifier;
constexpr qint64 control = Snippet::controlModifier;

// The key code and the modifiers are separate optionals so that a test can store half a shortcut,
// such as key code 1 without modifiers.
Snippet snippet(const QString& label, std::optional<qint64> keyCode, std::optional<qint64> modifiers) {
    Snippet made = Snippet::makeNew();
    made.label = label;
    made.text = QStringLiteral("text of ") + label;
    made.keyCode = keyCode;
    made.modifiers = modifiers;
    return made;
}

TEST(MenuBarModel, KeyEquivalentsOfStoredShortcuts) {
    struct Case {
        const char* name;
        qint64 keyCode;
        qint64 modifiers;
        std::optional<MenuBarModel::KeyboardShortcut> expected;
    };
    // Wraps the shortcut in an optional so that the expected column has the type of the function's
    // result and refused combinations can stand beside it as nullopt.
    const auto equivalent = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        return std::optional(MenuBarModel::KeyboardShortcut{key, modifiers});
    };
    // Two things decide the result: the key needs a Qt equivalent, and control, option or command
    // must be among the modifiers. Key code 1 with option and command gives Alt+Meta+S, while the
    // same code with shift alone gives nothing. Option becomes Alt, command becomes Meta and
    // control stays Control. A bit outside the four modifiers refuses the whole shortcut instead
    // of being dropped.
    const std::vector<Case> cases = {
        {"option-command S, a letter without case", 1, option | command,
         equivalent(Qt::Key_S, Qt::AltModifier | Qt::MetaModifier)},
        {"shift-command 1", 18, shift | command, equivalent(Qt::Key_1, Qt::ShiftModifier | Qt::MetaModifier)},
        {"control F5", 96, control, equivalent(Qt::Key_F5, Qt::ControlModifier)},
        {"command F20", 90, command, equivalent(Qt::Key_F20, Qt::MetaModifier)},
        {"option-command Return", 36, option | command,
         equivalent(Qt::Key_Return, Qt::AltModifier | Qt::MetaModifier)},
        {"every modifier with Space", 49, control | option | shift | command,
         equivalent(Qt::Key_Space,
                    Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier)},
        {"command Delete is Backspace", 51, command, equivalent(Qt::Key_Backspace, Qt::MetaModifier)},
        {"command Forward Delete", 117, command, equivalent(Qt::Key_Delete, Qt::MetaModifier)},
        {"Page Up, a name of two words", 116, control, equivalent(Qt::Key_PageUp, Qt::ControlModifier)},
        {"keypad Clear is a named key", 71, command, equivalent(Qt::Key_Clear, Qt::MetaModifier)},
        {"the letter F is no function key", 3, control, equivalent(Qt::Key_F, Qt::ControlModifier)},
        {"section sign", 10, command, equivalent(Qt::Key_section, Qt::MetaModifier)},
        {"yen sign", 93, option, equivalent(Qt::Key_yen, Qt::AltModifier)},
        {"underscore", 94, control, equivalent(Qt::Key_Underscore, Qt::ControlModifier)},
        {"control alone qualifies", 0, control, equivalent(Qt::Key_A, Qt::ControlModifier)},
        {"keypad 1 never", 83, option | command, std::nullopt},
        {"keypad Enter never", 76, option | command, std::nullopt},
        {"Eisu never", 102, option | command, std::nullopt},
        {"Kana never", 104, command, std::nullopt},
        {"shift alone", 1, shift, std::nullopt},
        {"no modifiers", 1, 0, std::nullopt},
        {"a bit outside the four modifiers", 1, command | 0x10000, std::nullopt},
        {"an unknown key code", 200, command, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(MenuBarModel::keyboardShortcut(test.keyCode, test.modifiers), test.expected);
    }
}

TEST(MenuBarModel, RowsShowTheCombinationEvenWithoutAKeyEquivalent) {
    struct Case {
        const char* name;
        Snippet snippet;
        QString title;
        bool hasShortcut;
    };
    // A row with a key equivalent keeps its bare label and fills the shortcut. Keypad 1 has no
    // equivalent, so its combination follows the label after a tab, which Qt menus draw in the
    // shortcut column. Shift with A is spelled out too, although it does not qualify as an
    // equivalent. Half a stored shortcut counts as none, and an empty label gives way to a
    // placeholder.
    const std::vector<Case> cases = {
        {"key equivalent", snippet(u"Greeting"_qs, 1, option | command), u"Greeting"_qs, true},
        {"keypad key", snippet(u"Pad"_qs, 83, option | command), u"Pad\tAlt+Super+Keypad 1"_qs, false},
        {"keypad Enter", snippet(u"Enter"_qs, 76, option | command), u"Enter\tAlt+Super+Keypad Enter"_qs,
         false},
        {"Eisu", snippet(u"Eisu"_qs, 102, option | command), u"Eisu\tAlt+Super+英数"_qs, false},
        {"shift only", snippet(u"Shifted"_qs, 0, shift), u"Shifted\tShift+A"_qs, false},
        {"only a key code", snippet(u"Half"_qs, 1, std::nullopt), u"Half"_qs, false},
        {"only modifiers", snippet(u"Other half"_qs, std::nullopt, command), u"Other half"_qs, false},
        {"no label", snippet(QString(), std::nullopt, std::nullopt), u"Untitled snippet"_qs, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const MenuBarModel::Row row(test.snippet, {}, false);
        EXPECT_EQ(row.title, test.title);
        EXPECT_EQ(row.shortcut.has_value(), test.hasShortcut);
        EXPECT_TRUE(row.isEnabled);
        EXPECT_EQ(row.symbol, std::nullopt);
    }
}

TEST(MenuBarModel, AShortcutThatFailedToRegisterDisablesTheRowAndSaysWhy) {
    struct Case {
        const char* name;
        Snippet snippet;
        bool problem;
        bool hasDraft;
        QString accessibilityLabel;
    };
    // The spoken label grows in a fixed order: title, shortcut, failed registration, unsaved
    // changes. A draft alone adds its words but leaves the row enabled.
    const std::vector<Case> cases = {
        {"fine", snippet(u"Greeting"_qs, 1, option | command), false, false,
         u"Greeting, shortcut Alt-Super-S"_qs},
        {"conflicted", snippet(u"Greeting"_qs, 1, option | command), true, false,
         u"Greeting, shortcut Alt-Super-S, couldn't register"_qs},
        {"conflicted with a draft", snippet(u"Greeting"_qs, 96, control), true, true,
         u"Greeting, shortcut Control-F5, couldn't register, Unsaved changes"_qs},
        {"no shortcut with a draft", snippet(QString(), std::nullopt, std::nullopt), false, true,
         u"Untitled snippet, shortcut No shortcut, Unsaved changes"_qs},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The set starts with an unrelated id, so a row that merely asked whether the set is empty
        // would fail the cases without a problem.
        QSet<QUuid> problems{QUuid::createUuid()};
        if (test.problem)
            problems.insert(test.snippet.id);
        const MenuBarModel::Row row(test.snippet, problems, test.hasDraft);
        EXPECT_EQ(row.accessibilityLabel, test.accessibilityLabel);
        EXPECT_EQ(row.isEnabled, !test.problem);
        EXPECT_EQ(row.symbol, test.problem ? std::optional(MenuBarModel::conflictSymbol) : std::nullopt);
        EXPECT_EQ(row.hasDraft, test.hasDraft);
    }
}

// Each row is built without knowledge of the other, so a shared combination is not taken away from
// the second one.
TEST(MenuBarModel, TwoSnippetsWithOneCombinationShowTheSameKeyEquivalent) {
    const Snippet first = snippet(u"First"_qs, 1, option | command);
    const Snippet second = snippet(u"Second"_qs, 1, option | command);
    EXPECT_EQ(MenuBarModel::Row(first, {}, false).shortcut, MenuBarModel::Row(second, {}, false).shortcut);
}

TEST(MenuBarModel, DraftsNoteCountsSnippetsWithUnsavedChanges) {
    // Zero gives an empty string, which lets the menu leave the note out; one and three cover the
    // singular and plural wording.
    const std::vector<std::pair<qsizetype, QString>> cases = {
        {0, QString()},
        {1, u"1 snippet has unsaved changes. Their shortcuts paste the saved text."_qs},
        {3, u"3 snippets have unsaved changes. Their shortcuts paste the saved text."_qs},
    };
    for (const auto& [count, note] : cases) {
        SCOPED_TRACE(count);
        EXPECT_EQ(MenuBarView::draftsNote(count), note);
    }
}

} // namespace
