/*
 * Checks the texts of the status report: the save error squeezed into one word, the status line
 * with its counts, and the separate notes. The first test runs a table through a static function;
 * the other two drive a LaunchRig's delegate, whose output follows the rig's board, store and
 * replaceable collaborators.
 */
#include "hotkeys/HotKeyManager.h"
#include "tests/app/LaunchRig.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"

#include <gtest/gtest.h>

namespace {

Snippet snippetWithShortcut(qint64 keyCode, qint64 modifiers) {
    Snippet snippet = Snippet::makeNew();
    snippet.text = QStringLiteral("text");
    snippet.keyCode = keyCode;
    snippet.modifiers = modifiers;
    return snippet;
}

} // namespace

TEST(StatusReport, SaveErrorTextTurnsEachSpaceOrLineBreakIntoOneUnderscoreAndKeeps160Characters) {
    const QString eAcute = QStringLiteral("e\u0301");
    // Three emoji joined by U+200D make one visible character of 8 UTF-16 units, so 160 of them
    // are 1280 units: the limit has to count whole characters.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    struct Case {
        const char* name;
        std::optional<QString> saveError;
        QString expected;
    };
    // In the row with 159 x's, the 160th character is the first of the two spaces. It becomes the
    // closing underscore, and the second space and "tail" are dropped.
    const QList<Case> cases{
        {"none", std::nullopt, "n/a"},
        {"empty", QString(), ""},
        {"spaces and a line break", "Disk full.\nTry again", "Disk_full._Try_again"},
        {"two in a row", "a  b\t\tc", "a__b__c"},
        {"carriage return and line feed are one character", "a\r\nb", "a_b"},
        {"other white space", QStringLiteral("a\u00A0b\u2028c\u3000d"), "a_b_c_d"},
        {"exactly 160", QString(160, 'x'), QString(160, 'x')},
        {"cut before the replacement", QString(159, 'x') + "  tail", QString(159, 'x') + "_"},
        {"combined characters count once", eAcute.repeated(170), eAcute.repeated(160)},
        {"emoji sequences count once", family.repeated(161), family.repeated(160)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(AppDelegate::saveErrorText(testCase.saveError), testCase.expected);
    }
}

TEST(StatusReport, LineCountsSnippetsAndTheProblemsOfAFreshRegistration) {
    LaunchRig rig;
    FakeHotKeyBackend backend;
    HotKeyManager hotKeys(backend, rig.board, *rig.store, [] { return std::optional<WindowShortcut>(); });
    rig.delegate->collaborators().registerHotKeys = [&hotKeys](const QList<Snippet>& snippets) {
        hotKeys.registerSnippets(snippets);
    };
    constexpr qint64 keyA = 0;
    constexpr qint64 keyS = 1;
    backend.setTakenByOtherApplication(keyS, Snippet::commandModifier, true);
    const Snippet owner = snippetWithShortcut(keyA, Snippet::commandModifier);
    const Snippet duplicate = snippetWithShortcut(keyA, Snippet::commandModifier);
    const Snippet conflicted = snippetWithShortcut(keyS, Snippet::commandModifier);
    // The second snippet wants the first one's shortcut (one duplicate), the third wants the key
    // the backend reports as taken (one conflict), and the last has no shortcut, so it adds only
    // to the snippet count.
    rig.store->setSnippets({owner, duplicate, conflicted, Snippet::makeNew()});
    // The board is stale until the status line registers again.
    EXPECT_TRUE(rig.board.conflictedSnippetIDs().isEmpty());

    EXPECT_EQ(rig.delegate->statusLine(),
              "status: trusted=false snippets=4 conflicts=1 duplicates=1 saveError=n/a");
    // Only the trusted field follows this hook. The counts must stay at 1 when the line is asked
    // for again, so they may not add up from call to call.
    rig.delegate->collaborators().postEventAccessGranted = [] { return true; };
    EXPECT_EQ(rig.delegate->statusLine(),
              "status: trusted=true snippets=4 conflicts=1 duplicates=1 saveError=n/a");
}

TEST(StatusReport, NotesListTheLastErrorFirstAndThePasteErrorSecond) {
    struct Case {
        std::optional<QString> lastError;
        std::optional<QString> pasteError;
        std::optional<QString> notes;
    };
    // The line break appears only between two notes, and with neither error the result is nullopt
    // rather than an empty string.
    const QList<Case> cases{
        {std::nullopt, std::nullopt, std::nullopt},
        {"Library notice.", std::nullopt, "note: Library notice."},
        {std::nullopt, "Couldn't paste.", "pasteError: Couldn't paste."},
        {"Library notice.", "Couldn't paste.", "note: Library notice.\npasteError: Couldn't paste."},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.notes.value_or("none").toStdString());
        LaunchRig rig;
        rig.board.setLastError(testCase.lastError);
        rig.board.setPasteError(testCase.pasteError);
        EXPECT_EQ(rig.delegate->statusNotes(), testCase.notes);
    }
}
