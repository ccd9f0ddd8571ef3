/*
 * Checks how incoming snippets are classified against a library: each becomes a row with a status
 * line, and the preview totals what would be added, changed, skipped, unbound or dropped. One
 * table of cases runs through both a one-shot static build and a long-lived builder that gets its
 * own earlier rows back, and both must meet the same expectations. The other tests cover library
 * edits between two calls, the adjusted snippet a row carries beside its raw source, and equality
 * of numbers by value.
 */
#include "tests/transfer/TransferFixture.h"
#include "transfer/ImportPreviewBuilder.h"

#include <gtest/gtest.h>

namespace {

// keyG and keyH just have to differ, so that two shortcuts can clash or be moved apart.
constexpr qint64 keyG = 5;
constexpr qint64 keyH = 4;
// Chosen for the paste keystroke: with control, or control and shift, the key counts as unbound,
// while control and option keeps it. That case therefore expects 2 unbound out of 3 rows.
constexpr qint64 keyV = 9;
constexpr qint64 command = Snippet::commandModifier;
constexpr qint64 control = Snippet::controlModifier;

// Works on a copy, so signOff can be the base of several cases without one affecting another. A
// member of the same name is replaced, not duplicated.
Snippet withMember(Snippet snippet, const QString& name, SnippetJSONValue value) {
    snippet.extraFields.insert_or_assign(name, std::move(value));
    return snippet;
}

// Sets the count directly, as if members had already been dropped on reading. The preview just
// sums these, so 2 on a duplicate and 1 on a new row give 3.
Snippet withDropped(Snippet snippet, qint64 dropped) {
    snippet.droppedExtraFields = dropped;
    return snippet;
}

// Each call builds a new object, so the equal-shortcut case passes only if the members are
// compared by content.
SnippetJSONValue windowsShortcut(const char* key) {
    return SnippetJSONValue::fromObject(
        {{QStringLiteral("key"), SnippetJSONValue::fromString(QString::fromLatin1(key))}});
}

// The table fills this by position, so reordering the fields would silently change the meaning of
// the numbers in the cases.
struct Counts {
    qint64 added, changed, skipped, unbound, dropped;
};

struct Case {
    const char* name;
    QList<Snippet> library;
    QList<Snippet> incoming;
    bool fromWindows;
    // One entry per incoming snippet, in file order; an empty incoming list expects no lines.
    QStringList statusLines;
    Counts counts;
};

} // namespace

TEST(ImportPreview, ClassifiesRows) {
    // Holds the shortcut that the conflict cases compete for.
    const Snippet signOff =
        numberedSnippet(1, QStringLiteral("Sign-off"), QStringLiteral("Best"), keyG, command);
    // Starts on another key, so a case can move it onto signOff's shortcut and get a change and a
    // conflict in the same row.
    const Snippet other = numberedSnippet(2, QStringLiteral("Other"), QStringLiteral("x"), keyH, command);
    // Used on both sides of the comparison, because only the incoming label is trimmed: " Sign-off
    // " in the file matches "Sign-off" in the library, but the reverse counts as a change.
    const Snippet spaced =
        numberedSnippet(1, QStringLiteral(" Sign-off "), QStringLiteral("Best"), keyG, command);
    // Conflicts are judged against the state after the whole import. In "a later row frees the
    // shortcut", row 1 moves Other onto signOff's keys, but row 2 moves Sign-off elsewhere, so
    // neither row reports a conflict. Between two new rows the earlier one keeps the shortcut and
    // the later one names it. If several library snippets hold the shortcut, the first in list
    // order is named, unless an earlier row has moved it: One goes to keyH, so the new row names
    // Two.
    const Case cases[] = {
        {"known id, equal content", {signOff}, {signOff}, false, {"Already have it"}, {0, 0, 1, 0, 0}},
        {"known id, file label with spaces",
         {signOff},
         {spaced},
         false,
         {"Already have it"},
         {0, 0, 1, 0, 0}},
        {"known id, library label with spaces", {spaced}, {signOff}, false, {"Changed"}, {0, 1, 0, 0, 0}},
        {"unknown id, same content",
         {signOff},
         {numberedSnippet(9, "Sign-off", "Best", keyG, command)},
         false,
         {"Already have it"},
         {0, 0, 1, 0, 0}},
        {"unknown id, same text under another label",
         {signOff},
         {numberedSnippet(9, "Farewell", "Best")},
         false,
         {"New"},
         {1, 0, 0, 0, 0}},
        {"unknown id, text differing only in normalisation",
         {numberedSnippet(1, "Café", "é")},
         {numberedSnippet(9, "Cafe\u0301", "e\u0301")},
         false,
         {"Already have it"},
         {0, 0, 1, 0, 0}},
        {"same id twice",
         {},
         {numberedSnippet(9, "A", "a"), numberedSnippet(9, "B", "b")},
         false,
         {"New", "Already have it"},
         {1, 0, 1, 0, 0}},
        {"two new snippets with equivalent content",
         {},
         {numberedSnippet(8, "A", "a"), numberedSnippet(9, " A", "a")},
         false,
         {"New", "Already have it"},
         {1, 0, 1, 0, 0}},
        {"key code without modifiers",
         {},
         {numberedSnippet(9, "A", "a", keyG)},
         false,
         {"New"},
         {1, 0, 0, 1, 0}},
        {"two new with one shortcut",
         {},
         {numberedSnippet(8, "First", "a", keyG, command), numberedSnippet(9, "B", "b", keyG, command)},
         false,
         {"New", "Shortcut used by “First”"},
         {2, 0, 0, 0, 0}},
        {"two new with one shortcut, first untitled",
         {},
         {numberedSnippet(8, "", "a", keyG, command), numberedSnippet(9, "B", "b", keyG, command)},
         false,
         {"New", "Shortcut used by “Untitled snippet”"},
         {2, 0, 0, 0, 0}},
        {"new row takes a library shortcut",
         {signOff},
         {numberedSnippet(9, "B", "b", keyG, command)},
         false,
         {"Shortcut used by “Sign-off”"},
         {1, 0, 0, 0, 0}},
        {"changed row takes a library shortcut",
         {signOff, other},
         {numberedSnippet(2, "Other", "y", keyG, command)},
         false,
         {"Changed · shortcut used by “Sign-off”"},
         {0, 1, 0, 0, 0}},
        {"a later row frees the shortcut",
         {signOff, other},
         {numberedSnippet(2, "Other", "x", keyG, command),
          numberedSnippet(1, "Sign-off", "Best", keyH, Snippet::controlModifier)},
         false,
         {"Changed", "Changed"},
         {0, 2, 0, 0, 0}},
        {"first holder in list order wins",
         {numberedSnippet(1, "One", "1", keyG, command), numberedSnippet(2, "Two", "2", keyG, command)},
         {numberedSnippet(9, "New", "n", keyG, command)},
         false,
         {"Shortcut used by “One”"},
         {1, 0, 0, 0, 0}},
        {"an earlier row moved the first holder away",
         {numberedSnippet(1, "One", "1", keyG, command), numberedSnippet(2, "Two", "2", keyG, command)},
         {numberedSnippet(1, "One", "1", keyH, command), numberedSnippet(9, "New", "n", keyG, command)},
         false,
         {"Changed", "Shortcut used by “Two”"},
         {1, 1, 0, 0, 0}},
        {"Windows file keeps the library shortcut, no conflict",
         {signOff, other},
         {numberedSnippet(2, "Other", "changed", keyG, command)},
         true,
         {"Changed"},
         {0, 1, 0, 0, 0}},
        {"Windows file, new row with a Windows shortcut",
         {},
         {withMember(numberedSnippet(9, "A", "a"), "windows", windowsShortcut("G")),
          withMember(numberedSnippet(8, "B", "b"), "windows", SnippetJSONValue::null())},
         true,
         {"New, Has a Windows shortcut", "New"},
         {2, 0, 0, 0, 0}},
        {"Windows file clears a Windows shortcut",
         {withMember(signOff, "windows", windowsShortcut("G"))},
         {numberedSnippet(1, "Sign-off", "Better")},
         true,
         {"Changed, Windows shortcut cleared"},
         {0, 1, 0, 0, 0}},
        {"Windows file changes a Windows shortcut",
         {withMember(signOff, "windows", windowsShortcut("G"))},
         {withMember(signOff, "windows", windowsShortcut("H"))},
         true,
         {"Changed, Windows shortcut changed"},
         {0, 1, 0, 0, 0}},
        {"Windows file adds a Windows shortcut",
         {signOff},
         {withMember(signOff, "windows", windowsShortcut("H"))},
         true,
         {"Changed, Windows shortcut changed"},
         {0, 1, 0, 0, 0}},
        {"Windows file, equal Windows shortcut",
         {withMember(signOff, "windows", windowsShortcut("G"))},
         {withMember(numberedSnippet(1, "Sign-off", "Other text"), "windows", windowsShortcut("G"))},
         true,
         {"Changed"},
         {0, 1, 0, 0, 0}},
        {"Mac file never changes the Windows member",
         {withMember(signOff, "windows", windowsShortcut("G"))},
         {withMember(numberedSnippet(1, "Sign-off", "Best", keyG, command), "windows", windowsShortcut("H"))},
         false,
         {"Already have it"},
         {0, 0, 1, 0, 0}},
        {"dropped members count on duplicates, unbound does not",
         {signOff},
         {withDropped(numberedSnippet(1, "Sign-off", "Best", keyG, command), 2),
          withDropped(numberedSnippet(9, "B", "b", keyG), 1)},
         false,
         {"Already have it", "New"},
         {1, 0, 1, 1, 3}},
        {"duplicate with an invalid shortcut is not unbound",
         {numberedSnippet(1, "A", "a")},
         {numberedSnippet(9, "A", "a", keyG)},
         false,
         {"Already have it"},
         {0, 0, 1, 0, 0}},
        {"the paste keystroke's chords are unusable, other chords on V are not",
         {},
         {numberedSnippet(7, "Paste", "p", keyV, control),
          numberedSnippet(8, "Terminal paste", "t", keyV, control | Snippet::shiftModifier),
          numberedSnippet(9, "Rarer", "r", keyV, control | Snippet::optionModifier)},
         false,
         {"New", "New", "New"},
         {3, 0, 0, 2, 0}},
        {"nothing incoming", {signOff}, {}, false, {}, {0, 0, 0, 0, 0}},
    };
    // A fresh builder, then one kept across every case and library, classifying each case twice over the
    // rows of its previous result, as the import sheet does after each toggle.
    ImportPreviewBuilder kept;
    // Empty for the first case, then carries rows from one case into the next.
    ImportPreview previous;
    for (const Case& c : cases) {
        // The reference result, built with no state from earlier cases. The 12.0 is just some
        // value for the optional argument; no assertion here reads it back.
        const ImportPreview fresh =
            ImportPreviewBuilder::buildImportPreview(c.incoming, c.library, 12.0, c.fromWindows);
        // The rows passed in come from the previous case, often with another length, library or
        // writer, so leftover text or flags would show up as a wrong status line. The moved-from
        // rows aren't read again, since the result overwrites previous.
        previous = kept.classify(c.incoming, c.library, 12.0, c.fromWindows, std::move(previous.rows));
        // Same input over its own rows: classifying again must change nothing, neither by counting
        // twice nor by treating the first pass as already imported.
        previous = kept.classify(c.incoming, c.library, 12.0, c.fromWindows, std::move(previous.rows));
        // The cast gives both pointers the same const type; without it the type of the braced list
        // can't be deduced.
        for (const ImportPreview* preview : {&fresh, static_cast<const ImportPreview*>(&previous)}) {
            const char* way = preview == &fresh ? " (fresh)" : " (kept)";
            QStringList lines;
            for (const ImportPreview::Row& row : preview->rows)
                lines << row.statusLine();
            // Comparing whole lists also catches a missing or surplus row. These checks don't stop
            // the test, so one wrong case still reports its counts and the later cases still run.
            EXPECT_EQ(lines, c.statusLines) << c.name << way;
            EXPECT_EQ(preview->added, c.counts.added) << c.name << way;
            EXPECT_EQ(preview->changed, c.counts.changed) << c.name << way;
            EXPECT_EQ(preview->skipped, c.counts.skipped) << c.name << way;
            EXPECT_EQ(preview->unbound, c.counts.unbound) << c.name << way;
            EXPECT_EQ(preview->droppedExtraFields, c.counts.dropped) << c.name << way;
            // The table switches between Mac and Windows files, so this also shows that the kept
            // builder doesn't hold on to the previous writer.
            EXPECT_EQ(preview->writer, c.fromWindows ? SnippetWriter::Windows : SnippetWriter::Mac)
                << c.name << way;
        }
    }
}

// The builder keeps the library's match keys between classifications: they must follow every change to
// the library, also one made in place on the same list.
TEST(ImportPreview, KeptBuilderFollowsTheLibrary) {
    // The incoming ids 7 and 8 don't occur here, so only label and text can make a match. At first
    // "Hello" matches and "Sign-off" doesn't, as its text differs, which gives 1 added and 1
    // skipped.
    QList<Snippet> library = {numberedSnippet(1, "Sign-off", "Best"), numberedSnippet(2, "Hello", "Hi")};
    const QList<Snippet> incoming = {numberedSnippet(7, "Sign-off", "Best wishes"),
                                     numberedSnippet(8, "Hello", "Hi")};
    ImportPreviewBuilder builder;
    ImportPreview preview = builder.classify(incoming, library, std::nullopt, false, {});
    EXPECT_EQ(preview.added, 1);
    EXPECT_EQ(preview.skipped, 1);

    // Both edits leave the list's length and ids as they were, so keys refreshed only on a change
    // of those would be stale. The edits swap the outcome: row 0 now matches and row 1 no longer
    // does.
    library[0].text = QStringLiteral("Best wishes");
    library[1].text = QStringLiteral("Hi there");
    preview = builder.classify(incoming, library, std::nullopt, false, std::move(preview.rows));
    // Must stop the test on failure, because at(0) and at(1) below need both rows.
    ASSERT_EQ(preview.rows.size(), 2);
    EXPECT_TRUE(preview.rows.at(0).duplicate);
    EXPECT_FALSE(preview.rows.at(1).duplicate);

    // Row 0 still matches the edited first snippet and row 1 matches the appended one, hence 2
    // skipped.
    library.append(numberedSnippet(3, "Hello", "Hi"));
    preview = builder.classify(incoming, library, std::nullopt, false, std::move(preview.rows));
    EXPECT_EQ(preview.skipped, 2);
}

TEST(ImportPreview, RowsCarryTheImportedFormAndTheSource) {
    // The file has no "color" member, so finding it in the row later shows that it was carried
    // over from the library snippet.
    const Snippet existing = withMember(numberedSnippet(1, "Sign-off", "Best", keyG, command), "color",
                                        SnippetJSONValue::fromString("red"));
    // Same id as the library snippet, with two things to adjust: white space around the label, and
    // a key code without modifiers, which isn't a usable shortcut.
    const Snippet incoming = numberedSnippet(1, "  Farewell\n", "Best", keyG);
    const ImportPreview preview =
        ImportPreviewBuilder::buildImportPreview({incoming}, {existing}, std::nullopt, false);
    ASSERT_EQ(preview.rows.size(), 1);
    const ImportPreview::Row& row = preview.rows.first();
    // The row holds the adjusted form: trimmed label, no key code, and a flag that remembers the
    // shortcut was cleared.
    EXPECT_EQ(row.snippet.label, QStringLiteral("Farewell"));
    EXPECT_FALSE(row.snippet.keyCode);
    EXPECT_TRUE(row.shortcutWasCleared);
    EXPECT_EQ(row.snippet.extraFields.count(QStringLiteral("color")), 1u);
    // The source stays as it was read, with its spaces, newline and key code, so the two forms
    // must not share one object.
    EXPECT_EQ(preview.source(row).label, incoming.label);
    EXPECT_EQ(preview.source(row).keyCode, keyG);
}

// 1.50 and 15e-1 have different digits and exponents but the same value. The ids differ, so the
// snippets can match only by content. It runs as a Windows file because the table shows that a Mac
// file can ignore a differing "windows" member, which would leave the numbers uncompared.
TEST(ImportPreview, EqualNumbersWrittenDifferentlyAreEquivalent) {
    Snippet first = numberedSnippet(1, "A", "a");
    first = withMember(first, "windows", SnippetJSONValue::fromNumber(*Decimal::fromLiteral("1.50")));
    Snippet second = numberedSnippet(9, "A", "a");
    second = withMember(second, "windows", SnippetJSONValue::fromNumber(*Decimal::fromLiteral("15e-1")));
    const ImportPreview preview =
        ImportPreviewBuilder::buildImportPreview({second}, {first}, std::nullopt, true);
    EXPECT_TRUE(preview.rows.first().duplicate);
}
