/*
 * Checks how snippet lists are read from JSON and written back. Cases build their input as raw
 * bytes around one fixed id, so the tests can pin exact sizes, digits and error sentences.
 * Decoding yields an optional list: known members land in fields, other members in the extra
 * fields or in a count of dropped ones, and a bad known member fails the whole list. Encoding is
 * compared as exact text, and the round-trip tests join both directions. Numbers need the most
 * care, since they are held as decimals or as doubles yet must keep the digits they came with.
 */
#include "library/SnippetJSON.h"

#include <gtest/gtest.h>

namespace {

const QByteArray snippetId = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
// Built from snippetId, so it has to stay below it: objects at namespace scope in one file are
// initialised in the order they are defined.
const QByteArray knownMembers = R"("id":")" + snippetId + R"(","label":"L","text":"T")";

// One snippet object holding the known members followed by the given ones.
QByteArray snippetWith(const QByteArray& moreMembers) {
    // The comma is added with the extra members, because a trailing comma after the known ones
    // would make the text invalid JSON.
    return "[{" + knownMembers + (moreMembers.isEmpty() ? "" : "," + moreMembers) + "}]";
}

// A depth of 3 gives [[[]]], so the depth counts the brackets of the value itself and not the
// snippet object or list around it.
QByteArray nestedArrays(int depth) {
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

SnippetJSONValue number(const char* literal) {
    // The result of fromLiteral is dereferenced unchecked, so pass a literal that fits a Decimal.
    return SnippetJSONValue::fromNumber(*Decimal::fromLiteral(literal));
}

// A library is held for as long as the program runs, so a decoded text keeps no room for more units than it
// has, though the decoder starts with one a byte of UTF-8.
TEST(SnippetJSONDecoding, DecodedTextsHoldOnlyTheRoomTheyNeed) {
    struct Case {
        const char* name;
        QByteArray stored;
        QString decoded;
    };
    // The texts are long so that the fixed slack in the capacity check can't hide an oversized
    // buffer. This one has 760 units in 1,380 bytes, and the check allows 760 + 95 + 8 = 863, so
    // room for one unit a byte would fail.
    const QString cyrillic = QStringLiteral("Здравствуйте, спасибо за ваше письмо. ").repeated(20);
    const QString chinese = QStringLiteral("感谢您的来信，我们会尽快回复。").repeated(30);
    const QString emoji = QStringLiteral("😀🎉").repeated(100);
    const std::vector<Case> cases = {
        {"two bytes a unit", cyrillic.toUtf8(), cyrillic},
        {"three bytes a unit", chinese.toUtf8(), chinese},
        {"four bytes for two units", emoji.toUtf8(), emoji},
        {"with escapes", cyrillic.toUtf8() + R"(\n\t\")" + chinese.toUtf8(),
         cyrillic + QStringLiteral("\n\t\"") + chinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written out by hand because snippetWith has a fixed label and text, and both strings are
        // under test here.
        const QByteArray json =
            R"([{"id":")" + snippetId + R"(","label":")" + c.stored + R"(","text":")" + c.stored + R"("}])";
        const auto snippets = SnippetJSON::decodeArray(json, nullptr);
        ASSERT_TRUE(snippets.has_value());
        ASSERT_EQ(snippets->size(), 1);
        // The list copies the strings, but copies of a QString share their buffer, so capacity()
        // still reports the room the decoder left.
        for (const QString& decoded : {snippets->front().label, snippets->front().text}) {
            EXPECT_EQ(decoded, c.decoded);
            // Allows an eighth and eight units of slack, since an allocator may round a request
            // up.
            EXPECT_LE(decoded.capacity(), decoded.size() + decoded.size() / 8 + 8);
        }
    }
}

// An unknown member that breaks a limit costs just itself: the snippet still decodes, and the
// member is counted as dropped.
TEST(SnippetJSONDecoding, ReadsKnownMembersAndKeepsOrDropsTheRest) {
    struct Case {
        const char* name;
        QByteArray members;
        std::optional<qint64> keyCode;
        std::optional<qint64> modifiers;
        // Names in the order the map yields them, which is sorted and not that of the input:
        // windows followed by color comes out as color, windows.
        QStringList keptExtras;
        qint64 dropped;
    };
    const QByteArray longString = '"' + QByteArray(65'534, 'a') + '"';
    const QByteArray longUtf8 = '"' + QByteArray("\xC3\xA9").repeated(32'767) + '"'; // 65,536 bytes
    // Names that differ from a known one in case alone are dropped, not kept as extras, so the
    // second spelling of a name can't be written beside the first. A number too large for a double
    // drops the outermost member holding it: inner goes as a whole because of the value nested in
    // it.
    const std::vector<Case> cases = {
        {"only the required members", "", {}, {}, {}, 0},
        {"shortcut", R"("keyCode":9,"modifiers":256)", 9, 256, {}, 0},
        {"null shortcut members read as absent", R"("keyCode":null,"modifiers":null)", {}, {}, {}, 0},
        {"whole-number forms", R"("keyCode":9.0,"modifiers":2.56e2)", 9, 256, {}, 0},
        {"known names in other cases", R"("Label":"x","WINDOWS":1,"Keycode":3,"ID":"y")", {}, {}, {}, 4},
        {"windows and unknown names kept",
         R"("windows":{"key":"V"},"color":"red")",
         {},
         {},
         {"color", "windows"},
         0},
        {"depth 32 kept", "\"deep\":" + nestedArrays(32), {}, {}, {"deep"}, 0},
        {"depth 33 dropped", "\"deep\":" + nestedArrays(33), {}, {}, {}, 1},
        {"depth far beyond the built depth dropped", "\"deep\":" + nestedArrays(10'000), {}, {}, {}, 1},
        {"65,536 bytes kept", "\"big\":" + longString, {}, {}, {"big"}, 0},
        {"65,537 bytes dropped", "\"big\":" + longString.chopped(1) + "a\"", {}, {}, {}, 1},
        {"size counts UTF-8 bytes", "\"big\":" + longUtf8, {}, {}, {"big"}, 0},
        {"size counts escapes as written", "\"big\":\"\\n" + longString.mid(2), {}, {}, {}, 1},
        {"size is measured as written, not as read",
         "\"big\":\"\\u0041" + longString.mid(2),
         {},
         {},
         {"big"},
         0},
        {"too large a number drops only its member",
         R"("huge":1e400,"inner":[1,{"x":-1e99999}],"ok":1e300)",
         {},
         {},
         {"ok"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto snippets = SnippetJSON::decodeArray(snippetWith(c.members), &error);
        // The value is read below, so the test has to stop here, and the decoder's sentence says
        // why.
        ASSERT_TRUE(snippets.has_value()) << error.toStdString();
        ASSERT_EQ(snippets->size(), 1);
        const Snippet& snippet = snippets->first();
        EXPECT_EQ(snippet.id, QUuid::fromString(QLatin1String(snippetId)));
        EXPECT_EQ(snippet.label, QStringLiteral("L"));
        EXPECT_EQ(snippet.text, QStringLiteral("T"));
        EXPECT_EQ(snippet.keyCode, c.keyCode);
        EXPECT_EQ(snippet.modifiers, c.modifiers);
        QStringList kept;
        for (const auto& [name, value] : snippet.extraFields)
            kept.append(name);
        EXPECT_EQ(kept, c.keptExtras);
        EXPECT_EQ(snippet.droppedExtraFields, c.dropped);
    }
}

// Snippets are numbered from 1 in the sentences, and so are lines and columns. Input that ends too
// early is reported one past its last byte: the 7 bytes of the first case give column 8, and
// 5,242,880 brackets give column 5242881.
TEST(SnippetJSONDecoding, OneBadSnippetFailsTheWholeListWithASentence) {
    struct Case {
        const char* name;
        QByteArray json;
        const char* error;
    };
    // A known member is judged more strictly than an extra: 1e400 as keyCode fails the list, where
    // an unknown member with that value would just be dropped. 9223372036854775808 is one more
    // than a qint64 can hold. QUuid itself would parse the id with braces, so the decoder has to
    // check the form of the text as well. The two deeply nested inputs rule out a decoder that
    // uses a stack frame for each level.
    const std::vector<Case> cases = {
        {"not JSON", "[{\"id\":", "The data isn't valid JSON at line 1, column 8."},
        {"not an array", "{\"snippets\":[]}", "The data isn't a list of snippets."},
        {"element not an object", "[" + snippetWith("").mid(1).chopped(1) + ",[]]",
         "Snippet 2 isn't a JSON object."},
        {"missing id", R"([{"label":"L","text":"T"}])", "The \"id\" member of snippet 1 is missing."},
        {"missing label", R"([{"id":")" + snippetId + R"(","text":"T"}])",
         "The \"label\" member of snippet 1 is missing."},
        {"missing text", R"([{"id":")" + snippetId + R"(","label":"L"}])",
         "The \"text\" member of snippet 1 is missing."},
        {"null label", R"([{"id":")" + snippetId + R"(","label":null,"text":"T"}])",
         "The \"label\" member of snippet 1 isn't a string."},
        {"numeric text", R"([{"id":")" + snippetId + R"(","label":"L","text":5}])",
         "The \"text\" member of snippet 1 isn't a string."},
        {"keyCode as a string of digits", snippetWith(R"("keyCode":"9")"),
         "The \"keyCode\" member of snippet 1 isn't an integer."},
        {"fractional modifiers", snippetWith(R"("modifiers":256.5)"),
         "The \"modifiers\" member of snippet 1 isn't an integer."},
        {"keyCode beyond 64 bits", snippetWith(R"("keyCode":9223372036854775808)"),
         "The \"keyCode\" member of snippet 1 isn't an integer."},
        {"keyCode too large for any number", snippetWith(R"("keyCode":1e400)"),
         "The \"keyCode\" member of snippet 1 isn't an integer."},
        {"id with braces", R"([{"id":"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}","label":"L","text":"T"}])",
         "The \"id\" member of snippet 1 isn't a UUID."},
        {"id without hyphens", R"([{"id":"0F1E2D3C4B5A69788796A5B4C3D2E1F0","label":"L","text":"T"}])",
         "The \"id\" member of snippet 1 isn't a UUID."},
        {"id with a hyphen moved",
         R"([{"id":"0F1E2D3-C4B5A-6978-8796-A5B4C3D2E1F0","label":"L","text":"T"}])",
         "The \"id\" member of snippet 1 isn't a UUID."},
        {"id with a non-hex digit",
         R"([{"id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1FG","label":"L","text":"T"}])",
         "The \"id\" member of snippet 1 isn't a UUID."},
        {"hostile nesting", QByteArray(5 * 1024 * 1024, '['),
         "The data isn't valid JSON at line 1, column 5242881."},
        {"deep nesting where a snippet belongs", nestedArrays(2'500'000), "Snippet 1 isn't a JSON object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // Failure is an empty optional, not an empty list, so a caller can tell bad data from a
        // library without snippets.
        EXPECT_FALSE(SnippetJSON::decodeArray(c.json, &error).has_value());
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
}

TEST(SnippetJSONDecoding, TakesTheLastOfMembersWithTheSameName) {
    // The known members stand between the two colors, so both a known and an unknown name occur
    // twice, with the later value differing from the earlier one.
    const auto snippets = SnippetJSON::decodeArray(
        R"([{"label":"first","color":1,)" + knownMembers + R"(,"color":2}])", nullptr);
    ASSERT_TRUE(snippets.has_value());
    EXPECT_EQ(snippets->first().label, QStringLiteral("L"));
    EXPECT_EQ(snippets->first().extraFields.at("color"), number("2"));
    // A value replaced by a later one of the same name isn't counted as dropped.
    EXPECT_EQ(snippets->first().droppedExtraFields, 0);
}

TEST(SnippetJSONDecoding, ReadsTheIdInEitherCaseAndWritesItInUpperCase) {
    // QUuid prints lower case, so the upper case expected below has to come from the encoder. The
    // empty label and text show that a string must be present but may be empty.
    const QByteArray lower = snippetId.toLower();
    const auto snippets =
        SnippetJSON::decodeArray("[{\"id\":\"" + lower + "\",\"label\":\"\",\"text\":\"\"}]", nullptr);
    ASSERT_TRUE(snippets.has_value());
    EXPECT_EQ(SnippetJSON::encodeSnippet(snippets->first(), false),
              "{\"id\":\"" + snippetId + "\",\"label\":\"\",\"text\":\"\"}");
}

TEST(SnippetJSONDecoding, NumbersBecomeDecimalsWhenTheyFitAndDoublesOtherwise) {
    const auto snippets = SnippetJSON::decodeArray(
        snippetWith(R"("a":1.50,"b":1.5,"c":2,"d":1234567890123456789012345678901234567890,"e":1e200)"),
        nullptr);
    ASSERT_TRUE(snippets.has_value());
    const auto& extras = snippets->first().extraFields;
    EXPECT_EQ(extras.at("a").kind(), SnippetJSONValue::Kind::Number);
    // Equality goes by value, so 1.50 equals 1.5 even though the two are written back with
    // different digits.
    EXPECT_EQ(extras.at("a"), extras.at("b"));
    EXPECT_EQ(extras.at("c"), number("2"));
    // The kind takes part in equality: the decimal 2 and the double 2 are different values.
    EXPECT_NE(extras.at("c"), SnippetJSONValue::fromFloatingPoint(2));
    // Forty digits are more than a Decimal holds, so the integer falls back to a double.
    EXPECT_EQ(extras.at("d").kind(), SnippetJSONValue::Kind::FloatingPoint);
    EXPECT_EQ(extras.at("e"), SnippetJSONValue::fromFloatingPoint(1e200));
}

TEST(SnippetJSONDecoding, KeepsTheDigitsOfNumbersThroughAReadAndWrite) {
    // These are forms a plain conversion would change: a trailing zero, a negative zero, a capital
    // E with a plus sign, more digits than either type holds, and an exponent below the range of a
    // double.
    const std::vector<QByteArray> literals = {
        "1.50",
        "-0.0",
        "1E+2",
        "1234567890123456789012345678901234567890",             // 40-digit integer, held as a double
        "3.14159265358979323846264338327950288419716939937510", // beyond 38 digits
        "0.12345678901234567890123456789012345678",             // exactly 38 digits
        "1e-400",
    };
    for (const QByteArray& literal : literals) {
        SCOPED_TRACE(literal.toStdString());
        // The number sits inside an array, so values nested in an extra field have to keep their
        // digits too.
        const QByteArray json = snippetWith("\"n\":[" + literal + "]");
        const auto snippets = SnippetJSON::decodeArray(json, nullptr);
        ASSERT_TRUE(snippets.has_value());
        // The whole text can be compared because the input already has the encoder's layout: known
        // members first, one extra, no spaces.
        EXPECT_EQ(SnippetJSON::encodeArray(*snippets, false), json);
    }
}

TEST(SnippetJSONEncoding, WritesKnownMembersFirstThenSortedExtras) {
    Snippet snippet;
    snippet.id = QUuid::fromString(QLatin1String(snippetId));
    snippet.label = QStringLiteral("Sig\"nature");
    snippet.text = QString::fromUtf8("Line 1\nLine 2 é/😀\x01");
    snippet.keyCode = 9;
    snippet.modifiers = 0x300;
    // The entries are out of order on purpose, in the nested object as well. The one named label
    // must not reach the output, where it would repeat the known member.
    snippet.extraFields = {
        {"zeta", SnippetJSONValue::fromBool(true)},
        {"alpha", SnippetJSONValue::fromObject({{"b", SnippetJSONValue::null()}, {"a", number("1.50")}})},
        {"Zed", SnippetJSONValue::fromArray(
                    {SnippetJSONValue::fromString("x"), SnippetJSONValue::fromFloatingPoint(0.5)})},
        {"label", SnippetJSONValue::fromString("never written from the extras")},
    };
    // The count describes the last read and isn't part of the format, so no expected text contains
    // it.
    snippet.droppedExtraFields = 3;
    const QByteArray known =
        R"("id":")" + snippetId +
        R"(","label":"Sig\"nature","text":"Line 1\nLine 2 é/😀\u0001","keyCode":9,"modifiers":768)";
    struct Case {
        bool sortedKeys;
        QByteArray expected;
    };
    // Without sorted keys just the extras are sorted, after the known members. With them, known
    // and extra names share one order, in which capitals come first: Zed stands before alpha and
    // id. Nested objects are sorted both ways.
    const std::vector<Case> cases = {
        {false, "{" + known + R"(,"Zed":["x",0.5],"alpha":{"a":1.50,"b":null},"zeta":true})"},
        {true,
         R"({"Zed":["x",0.5],"alpha":{"a":1.50,"b":null},"id":")" + snippetId +
             R"(","keyCode":9,"label":"Sig\"nature","modifiers":768,"text":"Line 1\nLine 2 é/😀\u0001","zeta":true})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortedKeys);
        EXPECT_EQ(QString::fromUtf8(SnippetJSON::encodeSnippet(snippet, c.sortedKeys)),
                  QString::fromUtf8(c.expected));
        EXPECT_EQ(SnippetJSON::encodeArray({snippet, snippet}, c.sortedKeys),
                  "[" + c.expected + "," + c.expected + "]");
    }
}

TEST(SnippetJSONEncoding, LeavesOutAnAbsentShortcutAndRoundTrips) {
    Snippet snippet = Snippet::makeNew();
    snippet.text = QStringLiteral("tab\there");
    // The key code also has no modifiers beside it. The encoder and decoder carry such a half
    // shortcut through unchanged, and judging it is left to the validation in Snippet.
    snippet.keyCode = 200; // stored even though no key has that code
    snippet.extraFields.emplace("windows", SnippetJSONValue::fromObject({{"vk", number("86")}}));
    const QByteArray json = SnippetJSON::encodeArray({snippet}, false);
    EXPECT_FALSE(json.contains("modifiers"));
    const auto decoded = SnippetJSON::decodeArray(json, nullptr);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->first(), snippet);
    EXPECT_EQ(decoded->first().keyCode, 200);
    EXPECT_FALSE(decoded->first().modifiers.has_value());
    // A second write gives the same bytes, so reading and saving a library doesn't alter it.
    EXPECT_EQ(SnippetJSON::encodeArray(*decoded, false), json);
    EXPECT_EQ(SnippetJSON::encodeArray({}, true), "[]");
}

} // namespace
