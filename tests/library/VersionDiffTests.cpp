/*
 * Checks the comparison of two texts by lines and then by words, first with examples, then with
 * rules that random texts must meet, and last with very long texts. The render() functions turn
 * the merged lines into short strings to hold against expected ones, while sides() takes them
 * apart into old and new text again. For random texts, expectSoundComparison() works out the
 * smallest number of changes itself with longestCommonSubsequence(). The long texts rely on counts
 * known from how they are built, because that table would be far too large.
 */
#include "library/VersionDiff.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One line as " text", "-text" or "+text"; segments follow after " |", changed ones in asterisks.
QString render(const VersionDiff::Line& line) {
    const QChar mark = line.kind == VersionDiff::Kind::Removed ? u'-'
                       : line.kind == VersionDiff::Kind::Added ? u'+'
                                                               : u' ';
    QString out = mark + line.text;
    // No segments at all means that the line has no word comparison; such a line is shown without
    // the " |" part, so the expected strings tell the two apart.
    if (line.segments) {
        QStringList pieces;
        for (const VersionDiff::Segment& segment : *line.segments) {
            // Spaces belong to the segments and stay visible: "the quick fox" against "the slow
            // fox" gives "-the quick fox |the |*quick*| fox".
            pieces.append(segment.changed ? u"*"_s + segment.text + u"*"_s : segment.text);
        }
        out += u" |"_s + pieces.join(u'|');
    }
    return out;
}

QStringList render(const VersionDiff& diff) {
    QStringList out;
    for (const VersionDiff::Line& line : diff.lines()) {
        out.append(render(line));
    }
    return out;
}

void expectIdsArePositions(const VersionDiff& diff) {
    for (qsizetype i = 0; i < diff.lines().size(); ++i) {
        // A failed assertion leaves only this helper, so a wrong numbering is reported once and
        // not for each line after it.
        ASSERT_EQ(diff.lines()[i].id, i);
    }
}

// The texts each side reads back from the merged lines.
std::pair<QStringList, QStringList> sides(const VersionDiff& diff) {
    QStringList oldSide;
    QStringList newSide;
    for (const VersionDiff::Line& line : diff.lines()) {
        // Unchanged lines go to both sides. They carry the new text, so the old side matches the
        // old text only where equal lines are also spelled the same, not for "é" written in two
        // ways.
        if (line.kind != VersionDiff::Kind::Added) {
            oldSide.append(line.text);
        }
        if (line.kind != VersionDiff::Kind::Removed) {
            newSide.append(line.text);
        }
    }
    return {oldSide, newSide};
}

QStringList linesOf(const QString& text) {
    // The comparison treats an empty text as having no lines, whereas splitLines() gives one empty
    // piece for it. Without this case an empty text would seem to have one line to remove or add.
    return text.isEmpty() ? QStringList() : VersionDiff::splitLines(text);
}

TEST(VersionDiffSplitLines, CutsAtEveryLineBreakCharacter) {
    struct Case {
        QString text;
        QStringList pieces;
    };
    // A text with n breaks gives n + 1 pieces, so a final break leaves an empty last one. CR LF is
    // a single break but LF CR is two: "\n\r" gives three empty pieces, and so does "\r\r\n", read
    // as CR and then CR LF.
    const std::vector<Case> cases = {
        {u""_s, {u""_s}},
        {u"a"_s, {u"a"_s}},
        {u"a\n"_s, {u"a"_s, u""_s}},
        {u"a\n\nb"_s, {u"a"_s, u""_s, u"b"_s}},
        {u"a\r\nb"_s, {u"a"_s, u"b"_s}},
        {u"\n\r"_s, {u""_s, u""_s, u""_s}},
        {u"\r\r\n"_s, {u""_s, u""_s, u""_s}},
        {u"a\rb\vc\fd\u0085e\u2028f\u2029g\nh"_s,
         {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s}},
        // A combining mark after a break starts the next line.
        {u"a\n\u0301b"_s, {u"a"_s, u"\u0301b"_s}},
        // Not line breaks: tab, next-line look-alikes, zero width space.
        {u"a\tb\u200Bc\u2027d"_s, {u"a\tb\u200Bc\u2027d"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(VersionDiff::splitLines(c.text), c.pieces);
    }
}

TEST(VersionDiff, ComparesLinesThenWords) {
    struct Case {
        const char* name;
        QString oldText;
        QString newText;
        QStringList lines;
        // Characters are counted as a reader sees them: CR LF and a letter with its combining mark
        // are one each, so "a\r\nb\r\nc" has 5. The word "line" follows the removed count alone,
        // as in "1 line removed, 2 added".
        QString summary;
    };
    // Within a change, the first removed line is paired with the first added one, the second with
    // the second, and so on; lines left over get no segments. A pair gets them only when it shares
    // something other than whitespace: "one two" and "three four" share just a space and stay
    // whole. Words end at whitespace characters, and a run of spaces is one token, so two spaces
    // against one is a change by itself.
    const std::vector<Case> cases = {
        {"two empty texts", u""_s, u""_s, {}, u"0 lines removed, 0 added · 0 → 0 characters"_s},
        {"empty old text", u""_s, u"a"_s, {u"+a"_s}, u"0 lines removed, 1 added · 0 → 1 characters"_s},
        {"new text emptied",
         u"a\nb"_s,
         u""_s,
         {u"-a"_s, u"-b"_s},
         u"2 lines removed, 0 added · 3 → 0 characters"_s},
        {"pair sharing no word",
         u"a\nb\nc"_s,
         u"a\nB\nc"_s,
         {u" a"_s, u"-b"_s, u"+B"_s, u" c"_s},
         u"1 line removed, 1 added · 5 → 5 characters"_s},
        {"changed word",
         u"the quick fox"_s,
         u"the slow fox"_s,
         {u"-the quick fox |the |*quick*| fox"_s, u"+the slow fox |the |*slow*| fox"_s},
         u"1 line removed, 1 added · 13 → 12 characters"_s},
        {"only spaces shared",
         u"one two"_s,
         u"three four"_s,
         {u"-one two"_s, u"+three four"_s},
         u"1 line removed, 1 added · 7 → 10 characters"_s},
        {"three removed, one added",
         u"keep\nred fox\nred cat\nred dog\nend"_s,
         u"keep\nred owl\nend"_s,
         {u" keep"_s, u"-red fox |red |*fox*"_s, u"-red cat"_s, u"-red dog"_s, u"+red owl |red |*owl*"_s,
          u" end"_s},
         u"3 lines removed, 1 added · 32 → 16 characters"_s},
        {"one removed, two added",
         u"red fox"_s,
         u"red owl\nred cat"_s,
         {u"-red fox |red |*fox*"_s, u"+red owl |red |*owl*"_s, u"+red cat"_s},
         u"1 line removed, 2 added · 7 → 15 characters"_s},
        {"added lines without removed ones are not paired",
         u"a"_s,
         u"a\nb c"_s,
         {u" a"_s, u"+b c"_s},
         u"0 lines removed, 1 added · 1 → 5 characters"_s},
        {"removed lines at the end",
         u"a\nb\nc"_s,
         u"a"_s,
         {u" a"_s, u"-b"_s, u"-c"_s},
         u"2 lines removed, 0 added · 5 → 1 characters"_s},
        {"final line break added",
         u"a"_s,
         u"a\n"_s,
         {u" a"_s, u"+"_s},
         u"0 lines removed, 1 added · 1 → 2 characters"_s},
        {"text ending with a line break",
         u"a\n"_s,
         u"a\n"_s,
         {u" a"_s, u" "_s},
         u"0 lines removed, 0 added · 2 → 2 characters"_s},
        {"CR LF equals any other single break",
         u"a\r\nb\r\nc"_s,
         u"a\u2028b\nc"_s,
         {u" a"_s, u" b"_s, u" c"_s},
         u"0 lines removed, 0 added · 5 → 5 characters"_s},
        {"canonically equivalent lines are unchanged and show the new text",
         u"caf\u00E9"_s,
         u"cafe\u0301"_s,
         {u" cafe\u0301"_s},
         u"0 lines removed, 0 added · 4 → 4 characters"_s},
        {"canonically equivalent words are shared, each side keeps its own form",
         u"the caf\u00E9 fox"_s,
         u"the cafe\u0301 cat"_s,
         {u"-the caf\u00E9 fox |the caf\u00E9 |*fox*"_s, u"+the cafe\u0301 cat |the cafe\u0301 |*cat*"_s},
         u"1 line removed, 1 added · 12 → 12 characters"_s},
        {"Unicode whitespace separates words",
         u"a\u3000b\u00A0c"_s,
         u"a\u3000x\u00A0c"_s,
         {u"-a\u3000b\u00A0c |a\u3000|*b*|\u00A0c"_s, u"+a\u3000x\u00A0c |a\u3000|*x*|\u00A0c"_s},
         u"1 line removed, 1 added · 5 → 5 characters"_s},
        {"zero width space is not whitespace",
         u"ab\u200Bcd ef"_s,
         u"ab\u200Bcx ef"_s,
         {u"-ab\u200Bcd ef |*ab\u200Bcd*| ef"_s, u"+ab\u200Bcx ef |*ab\u200Bcx*| ef"_s},
         u"1 line removed, 1 added · 8 → 8 characters"_s},
        {"a mark on a space stays with the space",
         u"x \u0301y"_s,
         u"x \u0301z"_s,
         {u"-x \u0301y |x \u0301|*y*"_s, u"+x \u0301z |x \u0301|*z*"_s},
         u"1 line removed, 1 added · 3 → 3 characters"_s},
        {"a prepended mark and the space after it are one character",
         u"a \u0600 b"_s,
         u"a \u0600 c"_s,
         {u"-a \u0600 b |a |*\u0600 b*"_s, u"+a \u0600 c |a |*\u0600 c*"_s},
         u"1 line removed, 1 added · 4 → 4 characters"_s},
        {"changes in several places, whitespace runs as tokens",
         u"a  b c\nkeep\nd e"_s,
         u"a b c\nkeep\nd e f"_s,
         {u"-a  b c |a|*  *|b c"_s, u"+a b c |a|* *|b c"_s, u" keep"_s, u"-d e |d e"_s,
          u"+d e f |d e|* f*"_s},
         u"2 lines removed, 2 added · 15 → 16 characters"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VersionDiff diff(c.oldText, c.newText);
        EXPECT_EQ(render(diff), c.lines);
        EXPECT_EQ(diff.summary(), c.summary);
        expectIdsArePositions(diff);
    }
}

TEST(VersionDiff, AccessibilityTextNamesWhatHappened) {
    const VersionDiff diff(u"same\nold words"_s, u"same\nnew words"_s);
    QStringList texts;
    for (const VersionDiff::Line& line : diff.lines()) {
        texts.append(line.accessibilityText());
    }
    // An unchanged line is read out as its bare text; only removed and added lines get a word in
    // front.
    EXPECT_EQ(texts, (QStringList{u"same"_s, u"removed: old words"_s, u"added: new words"_s}));
}

// Pairs of lines of `words` words each, differing in their last word. The last new line may carry extra
// words, and the new text may start with an added line of `unpairedWords` words that pairs with nothing.
struct CapCase {
    const char* name;
    int pairs;
    int words;
    // These words go to the last new line only, so a value of 1 raises the count over all pairs by
    // exactly one.
    int extraWords;
    int unpairedWords;
    bool expectSegments;
};

// The limit covers the words of both sides of all pairs together: 1 pair of 2500 words and 50
// pairs of 50 words both make 5000. Spaces are not counted, or these cases would already be far
// above it.
TEST(VersionDiff, WordPassStopsAboveFiveThousandWordTokens) {
    const std::vector<CapCase> cases = {
        {"exactly 5000 in one pair", 1, 2500, 0, 0, true},      {"5001 in one pair", 1, 2500, 1, 0, false},
        {"exactly 5000 over many pairs", 50, 50, 0, 0, true},   {"5001 over many pairs", 50, 50, 1, 0, false},
        {"unpaired lines do not count", 50, 50, 0, 3000, true},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList oldLines;
        QStringList newLines;
        for (int p = 0; p < c.pairs; ++p) {
            QStringList words;
            for (int w = 0; w < c.words - 1; ++w) {
                // The pair number in each word keeps the lines of different pairs from sharing
                // words, and the differing last word keeps each old line from equalling its new
                // one.
                words.append(u"w%1_%2"_s.arg(p).arg(w));
            }
            oldLines.append((words + QStringList{u"old"_s}).join(u' '));
            QStringList newWords = words + QStringList{u"new"_s};
            if (p == c.pairs - 1) {
                for (int e = 0; e < c.extraWords; ++e) {
                    newWords.append(u"extra"_s);
                }
            }
            newLines.append(newWords.join(u' '));
        }
        QStringList unpaired;
        for (int w = 0; w < c.unpairedWords; ++w) {
            unpaired.append(u"u"_s);
        }
        QString newText = newLines.join(u'\n');
        if (c.unpairedWords > 0) {
            // The separator is an unchanged line that ends the first change. Without it the added
            // top line would be paired with the first removed line. Its 3001 words would break the
            // limit if unpaired lines were counted.
            newText = u"top "_s + unpaired.join(u' ') + u"\nseparator\n"_s + newText;
        }
        const QString oldText = oldLines.join(u'\n');
        const VersionDiff diff(c.unpairedWords > 0 ? u"separator\n"_s + oldText : oldText, newText);

        EXPECT_EQ(diff.removed(), c.pairs);
        EXPECT_EQ(diff.added(), c.pairs + (c.unpairedWords > 0 ? 1 : 0));
        int withSegments = 0;
        for (const VersionDiff::Line& line : diff.lines()) {
            if (line.segments) {
                ++withSegments;
                // back() must not be called on an empty list, so the test stops here in that case.
                ASSERT_FALSE(line.segments->isEmpty());
                // The pairs differ at their end only, so the last segment is a changed one.
                EXPECT_TRUE(line.segments->back().changed);
            }
        }
        // Both lines of a pair carry segments, hence twice the pairs. Above the limit every pair
        // loses them, not just those past the 5000th word.
        EXPECT_EQ(withSegments, c.expectSegments ? 2 * c.pairs : 0);
    }
}

int longestCommonSubsequence(const QStringList& a, const QStringList& b) {
    // table[i][j] is the longest common run, gaps allowed, of a from i on and b from j on. The
    // extra row and column stay 0 for a side that is used up, so an empty list gives 0.
    std::vector<std::vector<int>> table(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    // Filling goes from the end because each cell needs the ones after it. For {a, b} and {b}, the
    // cell for "b" and "b" becomes 0 + 1 = 1; "a" differs from "b", so the first cell takes the
    // larger of 1 and 0.
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        for (qsizetype j = b.size() - 1; j >= 0; --j) {
            table[i][j] = a[i] == b[j] ? table[i + 1][j + 1] + 1 : std::max(table[i + 1][j], table[i][j + 1]);
        }
    }
    return table[0][0];
}

// Checks what any correct comparison must satisfy: both texts read back, the fewest changes, removed
// lines before added ones at every change, and segments that rebuild their line.
void expectSoundComparison(const QString& oldText, const QString& newText) {
    SCOPED_TRACE((oldText + u" => "_s + newText).toStdString());
    const VersionDiff diff(oldText, newText);
    const QStringList oldLines = linesOf(oldText);
    const QStringList newLines = linesOf(newText);
    const auto [oldSide, newSide] = sides(diff);
    EXPECT_EQ(oldSide, oldLines);
    EXPECT_EQ(newSide, newLines);
    const int common = longestCommonSubsequence(oldLines, newLines);
    // Lines outside the longest common part have to change, and no others: 5 old and 4 new lines
    // with 3 in common mean 2 removed and 1 added.
    EXPECT_EQ(diff.removed(), oldLines.size() - common);
    EXPECT_EQ(diff.added(), newLines.size() - common);
    expectIdsArePositions(diff);
    for (qsizetype i = 0; i < diff.lines().size(); ++i) {
        const VersionDiff::Line& line = diff.lines()[i];
        if (i > 0) {
            // An added line directly before a removed one would mean that one change was split up
            // or put in the wrong order.
            EXPECT_FALSE(diff.lines()[i - 1].kind == VersionDiff::Kind::Added &&
                         line.kind == VersionDiff::Kind::Removed);
        }
        if (!line.segments) {
            continue;
        }
        EXPECT_NE(line.kind, VersionDiff::Kind::Unchanged);
        QString joined;
        for (qsizetype s = 0; s < line.segments->size(); ++s) {
            joined += (*line.segments)[s].text;
            if (s > 0) {
                // Neighbouring segments must differ in kind; two changed ones in a row should have
                // been joined into one.
                EXPECT_NE((*line.segments)[s].changed, (*line.segments)[s - 1].changed);
            }
        }
        EXPECT_EQ(joined, line.text);
    }
}

TEST(VersionDiff, FindsAShortestEditScript) {
    // The fixed seed lets a failing round be repeated.
    std::mt19937 random(20240611);
    const QStringList vocabulary = {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"a b"_s, u"b a"_s, u"x y z"_s, u""_s};
    for (int round = 0; round < 400; ++round) {
        // This uses only the first 1 to 8 entries. A small choice gives many equal lines and so
        // many possible matches, where a comparison that isn't the shortest is most likely to
        // show.
        const int alphabet = 1 + int(random() % vocabulary.size());
        const auto randomText = [&] {
            QStringList lines;
            // Zero lines are possible and give an empty text, as does a single blank line; both
            // then count as no lines.
            const int count = int(random() % 30);
            for (int i = 0; i < count; ++i) {
                // Now and then a line that exists only once.
                lines.append(random() % 10 == 0 ? u"unique %1"_s.arg(random())
                                                : vocabulary[random() % alphabet]);
            }
            return lines.join(u'\n');
        };
        expectSoundComparison(randomText(), randomText());
    }
}

// A table of 100000 by 100000 lines would have ten billion cells, so the expected numbers come
// from counting the blank lines.
TEST(VersionDiff, FullRewriteOfAHundredThousandLines) {
    // Every line differs apart from blank lines, which the two texts place at different intervals.
    constexpr int lineCount = 100000;
    QStringList oldLines;
    QStringList newLines;
    int oldBlanks = 0;
    int newBlanks = 0;
    for (int i = 0; i < lineCount; ++i) {
        // The comma raises the counter and then yields the blank line.
        oldLines.append(i % 10 == 0 ? (++oldBlanks, QString()) : u"old line %1"_s.arg(i));
        newLines.append(i % 7 == 0 ? (++newBlanks, QString()) : u"new line %1"_s.arg(i));
    }
    const VersionDiff diff(oldLines.join(u'\n'), newLines.join(u'\n'));

    // Only blank lines are equal, and any of them can match any other, so the smaller number
    // decides. There are 10000 old and 14286 new ones, which gives 10000 in common and 90000 lines
    // removed and added.
    const int common = std::min(oldBlanks, newBlanks);
    EXPECT_EQ(diff.removed(), lineCount - common);
    EXPECT_EQ(diff.added(), lineCount - common);
    // A common line is listed once instead of twice: 200000 - 10000 = 190000 lines.
    ASSERT_EQ(diff.lines().size(), 2 * lineCount - common);
    const auto [oldSide, newSide] = sides(diff);
    EXPECT_EQ(oldSide, oldLines);
    EXPECT_EQ(newSide, newLines);
    for (const VersionDiff::Line& line : diff.lines()) {
        // Paired lines share the word "line" and would get segments in a short text; here the
        // limit on words rules them out.
        ASSERT_FALSE(line.segments) << "too many words for the word pass";
    }
    expectIdsArePositions(diff);
}

TEST(VersionDiff, ScatteredEditsInALongText) {
    constexpr int lineCount = 100000;
    QStringList oldLines;
    QStringList newLines;
    for (int i = 0; i < lineCount; ++i) {
        oldLines.append(u"line %1 of the text"_s.arg(i));
        newLines.append(i % 1000 == 500 ? u"line %1 of the draft"_s.arg(i) : oldLines.back());
    }
    const VersionDiff diff(oldLines.join(u'\n'), newLines.join(u'\n'));

    EXPECT_EQ(diff.removed(), 100);
    EXPECT_EQ(diff.added(), 100);
    // Each changed line appears as a removed and an added one, which adds 100 to the length.
    ASSERT_EQ(diff.lines().size(), lineCount + 100);
    // The first change comes after 500 unchanged lines.
    EXPECT_EQ(render(diff.lines()[500]), u"-line 500 of the text |line 500 of the |*text*"_s);
    EXPECT_EQ(render(diff.lines()[501]), u"+line 500 of the draft |line 500 of the |*draft*"_s);
    const auto [oldSide, newSide] = sides(diff);
    EXPECT_EQ(oldSide, oldLines);
    EXPECT_EQ(newSide, newLines);
}

} // namespace
