/*
 * Checks the JSON reader from bad text to extreme input. Parsing yields either a document, whose
 * nodes are then read by kind, or nothing and a sentence giving the position of the error. Between
 * the two lie values that are valid JSON but cannot be held, such as huge numbers and very deep
 * nesting: parsing succeeds, the node is marked Unreadable, and it and what encloses it cannot be
 * turned into a value.
 */
#include "library/SnippetJSONReader.h"

#include <gtest/gtest.h>

namespace {

using Kind = SnippetJSONNode::Kind;

TEST(SnippetJSONReader, MalformedTextGivesASentenceWithLineAndColumn) {
    struct Case {
        const char* name;
        QByteArray json;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"empty", "", "The data isn't valid JSON at line 1, column 1."},
        {"trailing comma", "[1,]", "The data isn't valid JSON at line 1, column 4."},
        {"missing colon", "{\"a\" 1}", "The data isn't valid JSON at line 1, column 6."},
        {"missing comma", "[1 2]", "The data isn't valid JSON at line 1, column 4."},
        {"bad word", "[\n  {\"label\": tru}\n]", "The data isn't valid JSON at line 2, column 16."},
        {"after crlf", "[\r\n1,\r\nx]", "The data isn't valid JSON at line 3, column 1."},
        {"unterminated", "[[1]", "The data isn't valid JSON at line 1, column 5."},
        {"unterminated string", "[\"abc", "The data isn't valid JSON at line 1, column 6."},
        {"trailing text", "[] x", "The data isn't valid JSON at line 1, column 4."},
        {"two roots", "{} {}", "The data isn't valid JSON at line 1, column 4."},
        {"leading zero", "[01]", "The data isn't valid JSON at line 1, column 3."},
        {"bare fraction", "[1.]", "The data isn't valid JSON at line 1, column 4."},
        {"name not a string", "{1:2}", "The data isn't valid JSON at line 1, column 2."},
        {"lone high surrogate", "[\"ab\\ud800\"]", "The data isn't valid JSON at line 1, column 5."},
        {"lone low surrogate", "[\"\\udc00\"]", "The data isn't valid JSON at line 1, column 3."},
        {"high then no low", "[\"\\ud800\\u0041\"]", "The data isn't valid JSON at line 1, column 3."},
        {"unknown escape", "[\"\\x\"]", "The data isn't valid JSON at line 1, column 3."},
        {"short unicode escape", "[\"\\u12\"]", "The data isn't valid JSON at line 1, column 3."},
        {"raw control character", "[\"a\tb\"]", "The data isn't valid JSON at line 1, column 4."},
        // Columns count characters, so the é before the bad byte is one column.
        {"invalid UTF-8", "[\"\xC3\xA9\xFF\"]", "The data isn't valid JSON at line 1, column 4."},
        {"truncated UTF-8", "[\"\xC3\"]", "The data isn't valid JSON at line 1, column 3."},
        {"overlong UTF-8", "[\"\xC0\xAF\"]", "The data isn't valid JSON at line 1, column 3."},
        {"encoded surrogate", "[\"\xED\xA0\x80\"]", "The data isn't valid JSON at line 1, column 3."},
        {"beyond U+10FFFF", "[\"\xF4\x90\x80\x80\"]", "The data isn't valid JSON at line 1, column 3."},
        // A leading byte-order mark is skipped and not counted; anywhere else it is not JSON.
        {"after a byte-order mark", "\xEF\xBB\xBF[1,]", "The data isn't valid JSON at line 1, column 4."},
        {"only a byte-order mark", "\xEF\xBB\xBF", "The data isn't valid JSON at line 1, column 1."},
        {"byte-order mark after space", " \xEF\xBB\xBF[]", "The data isn't valid JSON at line 1, column 2."},
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[]",
         "The data isn't valid JSON at line 1, column 1."},
        {"error in skipped depth", QByteArray(100, '[') + "1,]" + QByteArray(100, ']'),
         "The data isn't valid JSON at line 1, column 103."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(SnippetJSONReader::parse(c.json, &error).has_value());
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
}

TEST(SnippetJSONReader, DecodesEscapesAndUtf8) {
    const auto document = SnippetJSONReader::parse(
        R"(["\u00e9\n\t\"\\\/ \ud83d\ude00 x", "plain é 😀", "\u0041\b\f\r"])", nullptr);
    ASSERT_TRUE(document.has_value());
    const std::vector<SnippetJSONNode> elements = document->root().elements();
    // Asserted, because the indexing below needs three elements.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].string(), QString::fromUtf8("é\n\t\"\\/ 😀 x"));
    EXPECT_EQ(elements[1].string(), QString::fromUtf8("plain é 😀"));
    EXPECT_EQ(elements[2].string(), QStringLiteral("A\b\f\r"));
}

TEST(SnippetJSONReader, KeepsTheLastOfDuplicateMembers) {
    for (int fillers : {0, 20}) { // small objects and the hashed path for large ones
        SCOPED_TRACE(fillers);
        QByteArray json = R"({"a":1,"b":true,)";
        // The fillers lie between the two members named "a", so the duplicate is found across
        // them. The comma after each is right because another member follows.
        for (int i = 0; i < fillers; ++i)
            json += "\"f" + QByteArray::number(i) + "\":null,";
        json += R"("a":"last"})";
        const auto document = SnippetJSONReader::parse(json, nullptr);
        ASSERT_TRUE(document.has_value());
        const SnippetJSONNode root = document->root();
        const auto members = root.members();
        // With 20 fillers 23 members are written and 22 remain, as the first "a" is dropped.
        ASSERT_EQ(members.size(), static_cast<size_t>(fillers + 2));
        // The surviving "a" stands where its last occurrence was, at the end, so "b" moves to the
        // front.
        EXPECT_EQ(members.front().first, QStringLiteral("b"));
        EXPECT_EQ(members.back().first, QStringLiteral("a"));
        EXPECT_EQ(members.back().second.string(), QStringLiteral("last"));
        ASSERT_TRUE(root.member(u"a").has_value());
        EXPECT_EQ(root.member(u"a")->string(), QStringLiteral("last"));
        EXPECT_TRUE(root.member(u"b")->boolean());
        EXPECT_FALSE(root.member(u"c").has_value());
        // Converting to a value must settle the duplicate in the same way as the node does.
        const std::optional<SnippetJSONValue> value = root.toValue();
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->object().at("a").string(), QStringLiteral("last"));
        EXPECT_EQ(value->object().size(), static_cast<size_t>(fillers + 2));
    }
}

TEST(SnippetJSONReader, MarksNumbersNoTypeCanHoldInsteadOfFailing) {
    struct Case {
        const char* literal;
        Kind kind;
    };
    // The exponent alone does not decide: 0.0000001e400 is 1e393, still far beyond the largest
    // double of about 1.8e308. A number too small is not marked, since zero can stand for it.
    const std::vector<Case> cases = {
        {"1.5", Kind::Number},           {"-0", Kind::Number},
        {"1e200", Kind::FloatingPoint},  {"1234567890123456789012345678901234567890", Kind::FloatingPoint},
        {"1e-400", Kind::FloatingPoint}, // too small for a double: reads as zero
        {"1e400", Kind::Unreadable},     {"-1e400", Kind::Unreadable},
        {"1e99999", Kind::Unreadable},   {"0.0000001e400", Kind::Unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.literal);
        // The array around the number gives it a parent, which shows below that the mark is also
        // seen from the enclosing node.
        const auto document = SnippetJSONReader::parse(QByteArray("[") + c.literal + "]", nullptr);
        ASSERT_TRUE(document.has_value());
        const SnippetJSONNode number = document->root().elements().at(0);
        EXPECT_EQ(number.kind(), c.kind);
        EXPECT_EQ(number.containsUnreadable(), c.kind == Kind::Unreadable);
        EXPECT_EQ(document->root().containsUnreadable(), c.kind == Kind::Unreadable);
        const std::optional<SnippetJSONValue> value = number.toValue();
        EXPECT_EQ(value.has_value(), c.kind != Kind::Unreadable);
        if (value) {
            // The number is written back as it was spelled: 1e-400 does not turn into 0, nor -0
            // into 0.
            EXPECT_EQ(value->toCompactJson(), QByteArray(c.literal));
        }
    }
}

TEST(SnippetJSONReader, ChecksButDoesNotBuildHostileNesting) {
    constexpr qsizetype fiveMegabytes = 5 * 1024 * 1024;
    struct Case {
        const char* name;
        QByteArray json;
        bool valid;
    };
    // 200,000 objects, each the only member of the one around it, with the number 1 innermost.
    QByteArray objects;
    for (int i = 0; i < 200'000; ++i)
        objects += "{\"a\":";
    objects += "1" + QByteArray(200'000, '}');
    // The balanced case opens and closes 2,621,440 arrays, far too many for a parser that calls
    // itself once per level. In the last case 999 arrays close properly and the outermost one
    // meets a brace, so brackets have to be matched by type and not just counted.
    const std::vector<Case> cases = {
        {"balanced arrays", QByteArray(fiveMegabytes / 2, '[') + QByteArray(fiveMegabytes / 2, ']'), true},
        {"nested objects", objects, true},
        {"only opening brackets", QByteArray(fiveMegabytes, '['), false},
        {"mismatched close", QByteArray(1000, '[') + QByteArray(999, ']') + "}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = SnippetJSONReader::parse(c.json, nullptr);
        ASSERT_EQ(document.has_value(), c.valid);
        if (!document)
            continue;
        SnippetJSONNode node = document->root();
        // Depth beyond the limit is no syntax error; it shows as unreadable content, and so there
        // is no value for the whole.
        EXPECT_TRUE(node.containsUnreadable());
        EXPECT_FALSE(node.toValue().has_value());
        int builtDepth = 0;
        // Follows the first child downwards; the valid inputs have one child per level. Without
        // the limit the walk would reach the empty innermost array, where at(0) throws, or the
        // number 1.
        while (node.kind() == Kind::Array || node.kind() == Kind::Object) {
            ++builtDepth;
            node = node.kind() == Kind::Array ? node.elements().at(0) : node.members().at(0).second;
        }
        EXPECT_EQ(node.kind(), Kind::Unreadable);
        // The levels up to the limit are built as usual, and the one below them is the Unreadable
        // node that ended the walk.
        EXPECT_EQ(builtDepth, SnippetJSONReader::maximumBuiltDepth);
    }
}

} // namespace
