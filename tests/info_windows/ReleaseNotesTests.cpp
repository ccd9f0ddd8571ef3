/*
 * Follows release notes from bytes to window: parseBytes() refuses broken UTF-8, parse() turns a
 * small tag grammar into blocks of runs, blockMarkup() turns a block into rich text, and the view
 * points to the web site when it has no blocks. Parsing is all or nothing, so one bad tag costs
 * the whole document and not just its block. The expected blocks are built by two helpers from a
 * bullet flag and runs, each run being text with a bold flag.
 */
#include "controls/MakerLinks.h"
#include "info_windows/ReleaseNotes.h"
#include "info_windows/ReleaseNotesView.h"
#include "window_requests/WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
using Block = ReleaseNotes::Block;
using Run = ReleaseNotes::Run;

// The flag that comes first is false for a paragraph and true for a list item. A list has no block
// of its own, so two items in one list are simply two blocks in a row.
Block paragraph(QList<Run> runs) {
    return {false, std::move(runs)};
}
Block bullet(QList<Run> runs) {
    return {true, std::move(runs)};
}

TEST(ReleaseNotesTest, TheGrammarGivesBlocksOrNothing) {
    struct Case {
        const char* name;
        QString document;
        // No value means that the document must be refused as a whole, which is different from a
        // block without runs, as the empty paragraph gives.
        std::optional<QList<Block>> blocks;
    };
    // The tags take 7 characters, 3 to open and 4 to close, so the letters fill up the rest:
    // 131066 of them make 131073 bytes, one over the limit, and 131065 make exactly 131072. The
    // text is ASCII, so characters and UTF-8 bytes are the same number.
    const QString tooLong = QStringLiteral("<p>") + QString(131073 - 7, u'a') + QStringLiteral("</p>");
    const QString longest = QStringLiteral("<p>") + QString(131072 - 7, u'a') + QStringLiteral("</p>");
    // Refused rows mostly differ from an accepted one by a single fault, such as a capital letter
    // or a missing semicolon, so a failure points to one rule. The accepted rows also fix how runs
    // are cut: a change of bold starts a new run, while an entity is joined to the text around it,
    // so "A&amp;B" in bold gives one run and not three.
    const std::vector<Case> cases = {
        {"empty", QString(), std::nullopt},
        {"only white space", QStringLiteral(" \n\t\r\n"), std::nullopt},
        {"131073 bytes", tooLong, std::nullopt},
        {"131072 bytes", longest, QList<Block>{paragraph({{QString(131072 - 7, u'a'), false}})}},
        {"one paragraph", QStringLiteral("<p>Hi</p>"), QList<Block>{paragraph({{"Hi", false}})}},
        {"bold in the middle", QStringLiteral("<p>A <strong>B</strong> C</p>"),
         QList<Block>{paragraph({{"A ", false}, {"B", true}, {" C", false}})}},
        {"two items", QStringLiteral("<ul><li>One</li><li>Two</li></ul>"),
         QList<Block>{bullet({{"One", false}}), bullet({{"Two", false}})}},
        {"empty paragraph", QStringLiteral("<p></p>"), QList<Block>{paragraph({})}},
        {"line breaks between blocks dropped, inside kept",
         QStringLiteral("<p>a\nb</p>\n<p>c</p>\r\n<ul>\n<li>d</li>\n<li>e</li>\n</ul>\n"),
         QList<Block>{paragraph({{"a\nb", false}}), paragraph({{"c", false}}), bullet({{"d", false}}),
                      bullet({{"e", false}})}},
        {"no-break space between blocks", QStringLiteral("<p>a</p>\u00a0<p>b</p>"),
         QList<Block>{paragraph({{"a", false}}), paragraph({{"b", false}})}},
        {"entities", QStringLiteral("<p>&amp; &lt;&gt; &quot;&#39;</p>"),
         QList<Block>{paragraph({{"& <> \"'", false}})}},
        {"entity joins a bold run", QStringLiteral("<p><strong>A&amp;B</strong></p>"),
         QList<Block>{paragraph({{"A&B", true}})}},
        {"nbsp entity", QStringLiteral("<p>a&nbsp;b</p>"), std::nullopt},
        {"bare ampersand with a later semicolon", QStringLiteral("<p>a & b;</p>"), std::nullopt},
        {"ampersand without semicolon", QStringLiteral("<p>a & b</p>"), std::nullopt},
        {"entity outside a paragraph", QStringLiteral("&amp;<p>a</p>"), std::nullopt},
        {"upper-case tag", QStringLiteral("<P>a</P>"), std::nullopt},
        {"attribute", QStringLiteral("<p class=x>a</p>"), std::nullopt},
        {"unknown tag", QStringLiteral("<p>a<br></p>"), std::nullopt},
        {"space in tag", QStringLiteral("< p>a</p>"), std::nullopt},
        {"unclosed tag", QStringLiteral("<p"), std::nullopt},
        {"nested paragraph", QStringLiteral("<p><p>a</p></p>"), std::nullopt},
        {"paragraph in list", QStringLiteral("<ul><p>a</p></ul>"), std::nullopt},
        {"item outside a list", QStringLiteral("<li>a</li>"), std::nullopt},
        {"nested list", QStringLiteral("<ul><li><ul></ul></li></ul>"), std::nullopt},
        {"bold at top level", QStringLiteral("<strong>a</strong>"), std::nullopt},
        {"nested bold", QStringLiteral("<p><strong><strong>a</strong></strong></p>"), std::nullopt},
        {"closing without opening", QStringLiteral("</p>"), std::nullopt},
        {"mismatched closing", QStringLiteral("<p></li>"), std::nullopt},
        {"paragraph left open", QStringLiteral("<p>a"), std::nullopt},
        {"text at top level", QStringLiteral("hello<p>a</p>"), std::nullopt},
        {"text inside a list", QStringLiteral("<ul>x<li>a</li></ul>"), std::nullopt},
        {"bell inside a paragraph", QStringLiteral("<p>a\u0007b</p>"), std::nullopt},
        {"tab inside a paragraph", QStringLiteral("<p>a\tb</p>"), QList<Block>{paragraph({{"a\tb", false}})}},
        {"delete is allowed", QStringLiteral("<p>a\u007fb</p>"),
         QList<Block>{paragraph({{"a\u007fb", false}})}},
        {"markup-looking text stays text", QStringLiteral("<p>&lt;b&gt;x&lt;/b&gt;</p>"),
         QList<Block>{paragraph({{"<b>x</b>", false}})}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::optional<QList<Block>> parsed = ReleaseNotes::parse(row.document);
        // Stops the test at the first row that is wrongly taken or refused, before either optional
        // is read. The trace set above gives the row's name.
        ASSERT_EQ(parsed.has_value(), row.blocks.has_value());
        if (parsed) {
            EXPECT_TRUE(*parsed == *row.blocks);
        }
    }
}

TEST(ReleaseNotesTest, ForbiddenControlsAreThoseBelowSpaceButTabLineFeedAndReturn) {
    // One string holds the three permitted controls together with U+007F and U+0085, which count
    // as allowed because they lie above the space.
    EXPECT_FALSE(ReleaseNotes::containsForbiddenControl(QStringLiteral("a\tb\nc\rd\u007f\u0085")));
    // U+001F is the last character below the space, and the next line tries the first one, zero.
    // QString(QChar(0)) has a length of one and is not an empty string.
    EXPECT_TRUE(ReleaseNotes::containsForbiddenControl(QStringLiteral("\u001f")));
    EXPECT_TRUE(ReleaseNotes::containsForbiddenControl(QString(QChar(0))));
}

TEST(ReleaseNotesTest, DamagedUtf8IsRejectedRatherThanReplaced) {
    // The bytes C3 A9 are a complete é. A lone E9 announces two more bytes that don't follow, and
    // E2 82 is a three-byte character cut after its second. A decoder that put a replacement
    // character in their place would let both documents parse, so the check has to come at the
    // decoding step.
    EXPECT_TRUE(ReleaseNotes::parseBytes(QByteArray("<p>caf\xc3\xa9</p>")).has_value());
    EXPECT_FALSE(ReleaseNotes::parseBytes(QByteArray("<p>caf\xe9</p>")).has_value());
    EXPECT_FALSE(ReleaseNotes::parseBytes(QByteArray("<p>cut \xe2\x82</p>")).has_value());
    // A file that can't be read ends in the same empty result as one that can't be parsed.
    EXPECT_FALSE(ReleaseNotes::load(QStringLiteral("/nonexistent/ReleaseNotes.md")).has_value());
}

TEST(ReleaseNotesTest, TheShippedNotesParse) {
    // Reads the file in the source tree, so a mistake made while editing the notes fails here
    // instead of sending users to the fallback text.
    const std::optional<QList<Block>> blocks =
        ReleaseNotes::load(QStringLiteral(KEYQUILL_SOURCE_DIR "/resources/ReleaseNotes.md"));
    ASSERT_TRUE(blocks.has_value());
    EXPECT_GE(blocks->size(), 1);
}

TEST(ReleaseNotesTest, TheLinkFragmentIsTheVersionWithDashes) {
    EXPECT_EQ(MakerLinks::releaseNotesURL(QStringLiteral("1.10")).fragment(), QStringLiteral("1-10"));
    EXPECT_EQ(MakerLinks::releaseNotesURL(QStringLiteral("1.2.3")).fragment(), QStringLiteral("1-2-3"));
    // A version without dots passes through unchanged.
    EXPECT_EQ(MakerLinks::releaseNotesURL(QStringLiteral("Unknown")).fragment(), QStringLiteral("Unknown"));
    EXPECT_EQ(MakerLinks::releaseNotesURL(QStringLiteral("1.0")).path(),
              QStringLiteral("/keyquill/release-notes/"));
}

TEST(ReleaseNotesViewTest, RunsAreEscapedBeforeBoldBecomesMarkup) {
    // Escaping has to come first: done after the bold tags were added, it would turn those into
    // visible text too. Here the angle brackets of both runs become entities, and the only real
    // tag left is the <b> around the second run.
    const QString markup =
        ReleaseNotesView::blockMarkup(paragraph({{"<img src=x> & ", false}, {"<i>bold</i>", true}}));
    EXPECT_FALSE(markup.contains(QStringLiteral("<img")));
    EXPECT_FALSE(markup.contains(QStringLiteral("<i>")));
    EXPECT_TRUE(markup.contains(QStringLiteral("&lt;img src=x&gt; &amp; <b>&lt;i&gt;bold&lt;/i&gt;</b>")));
}

TEST(ReleaseNotesViewTest, WithoutNotesTheWindowPointsToTheHostedOnes) {
    WindowRegistry windows;
    // Passing no blocks is what a failed load() gives. The view isn't shown, as its labels and
    // buttons exist once it is built.
    ReleaseNotesView view(std::nullopt, QStringLiteral("1.0.0"), windows);
    QStringList texts;
    for (QLabel* label : view.findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("What's New in Keyquill 1.0.0")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Release notes for this version are on ") +
                               MakerLinks::webSiteHost() + QStringLiteral(".")));
    QStringList buttons;
    for (QPushButton* button : view.findChildren<QPushButton*>())
        buttons.append(button->text());
    EXPECT_TRUE(buttons.contains(QStringLiteral("All release notes on ") + MakerLinks::webSiteHost()));
}

} // namespace
