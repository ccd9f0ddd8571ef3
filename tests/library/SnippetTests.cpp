/*
 * Checks the value rules of a snippet and of the JSON values it carries: equality, nesting depth,
 * the order of member names, the merge done on import, and the raw names of the two writers. Most
 * tests are tables of cases run in a loop, with the case name put in the trace so that a failure
 * names its row. Snippet tests start from sample(), which builds the same snippet on each call,
 * and change one thing in a copy. Extra fields are JSON objects, so the equality and ordering
 * rules tested for JSON values also matter to whole snippets.
 */
#include "library/Snippet.h"
#include "library/SnippetWriter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// One code point here and two in the next constant: the strings differ as UTF-16 but are
// canonically equivalent, which the equality tests rely on.
const QString eAcute = QString::fromUtf8("\u00E9");
const QString eWithCombiningAcute = QString::fromUtf8("e\u0301");

// The parse result is dereferenced at once, so the literal must be one that Decimal accepts.
SnippetJSONValue number(const char* literal) {
    return SnippetJSONValue::fromNumber(*Decimal::fromLiteral(literal));
}
SnippetJSONValue text(const QString& value) {
    return SnippetJSONValue::fromString(value);
}

// The id is fixed rather than random, so two calls compare equal until a test changes one of them.
Snippet sample() {
    Snippet snippet;
    snippet.id = QUuid::fromString(QLatin1String("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"));
    snippet.label = "Caf" + eAcute;
    snippet.text = "Text";
    snippet.keyCode = 9;
    snippet.modifiers = 0x100;
    snippet.extraFields = {{"color", text("red")}};
    return snippet;
}

TEST(Snippet, NewSnippetHasAFreshIdAndNothingElse) {
    const Snippet first = Snippet::makeNew();
    EXPECT_FALSE(first.id.isNull());
    // The second snippet is made only for its id: two new snippets must not share one.
    EXPECT_NE(first.id, Snippet::makeNew().id);
    EXPECT_TRUE(first.label.isEmpty());
    EXPECT_TRUE(first.text.isEmpty());
    EXPECT_FALSE(first.hasShortcut());
    EXPECT_TRUE(first.extraFields.empty());
    EXPECT_EQ(first.droppedExtraFields, 0);
    // An empty label is shown as a placeholder, while the label itself stays empty, as checked
    // above.
    EXPECT_EQ(first.displayLabel(), QStringLiteral("Untitled snippet"));
    EXPECT_EQ(sample().displayLabel(), "Caf" + eAcute);
}

TEST(Snippet, EqualityComparesTextsByCanonicalEquivalenceAndIgnoresTheDropCount) {
    struct Case {
        const char* name;
        std::function<void(Snippet&)> change;
        bool equal;
    };
    // Each row makes one change to a fresh sample. The last but one adds a member whose value is
    // null: a null member is not the same as no member, so the snippets differ.
    const std::vector<Case> cases = {
        {"dropped count differs", [](Snippet& s) { s.droppedExtraFields = 5; }, true},
        {"label decomposed", [](Snippet& s) { s.label = "Caf" + eWithCombiningAcute; }, true},
        {"label differs", [](Snippet& s) { s.label = "Cafe"; }, false},
        {"text differs", [](Snippet& s) { s.text = "text"; }, false},
        {"id differs", [](Snippet& s) { s.id = QUuid::createUuid(); }, false},
        {"shortcut removed", [](Snippet& s) { s.keyCode.reset(); }, false},
        {"modifiers differ", [](Snippet& s) { s.modifiers = 0x300; }, false},
        {"extra added", [](Snippet& s) { s.extraFields["windows"] = SnippetJSONValue::null(); }, false},
        {"extra value differs", [](Snippet& s) { s.extraFields["color"] = text("blue"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snippet changed = sample();
        c.change(changed);
        // Compared both ways round, because equality that looked only at the left side's extra
        // fields could miss one added on the right.
        EXPECT_EQ(changed == sample(), c.equal);
        EXPECT_EQ(sample() == changed, c.equal);
    }

    // Canonically equivalent names and values match across the maps.
    Snippet precomposed = sample();
    Snippet decomposed = sample();
    // The names differ unit by unit, so looking one map's name up in the other by exact text would
    // find nothing. Both name and value have to be matched by canonical equivalence.
    precomposed.extraFields = {{"caf" + eAcute, text(eAcute)}};
    decomposed.extraFields = {{"caf" + eWithCombiningAcute, text(eWithCombiningAcute)}};
    EXPECT_EQ(precomposed, decomposed);
}

TEST(SnippetJSONValue, EqualityNeedsTheSameKindAndEqualPayloads) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        SnippetJSONValue left;
        SnippetJSONValue right;
        bool equal;
    };
    // Decimals compare by value, so 1.50 equals 1.5, but a decimal 2 and a floating point 2 are
    // different kinds. The literal given with a floating point value, such as 5e-1 for 0.5, takes
    // no part. NaN is unequal even to itself, so a value holding it does not equal its own copy.
    // Empty containers of different kinds differ too.
    const std::vector<Case> cases = {
        {"1.50 and 1.5", number("1.50"), number("1.5"), true},
        {"number 2 and floating point 2", number("2"), SnippetJSONValue::fromFloatingPoint(2), false},
        {"floating point by value", SnippetJSONValue::fromFloatingPoint(0.5, "5e-1"),
         SnippetJSONValue::fromFloatingPoint(0.5), true},
        {"NaN", SnippetJSONValue::fromFloatingPoint(nan), SnippetJSONValue::fromFloatingPoint(nan), false},
        {"strings canonically", text(eAcute), text(eWithCombiningAcute), true},
        {"strings differ", text("a"), text("b"), false},
        {"bool", SnippetJSONValue::fromBool(true), SnippetJSONValue::fromBool(false), false},
        {"null", SnippetJSONValue::null(), SnippetJSONValue(), true},
        {"null and false", SnippetJSONValue::null(), SnippetJSONValue::fromBool(false), false},
        {"arrays element by element", SnippetJSONValue::fromArray({number("1"), text("x")}),
         SnippetJSONValue::fromArray({number("1.0"), text("x")}), true},
        {"array lengths", SnippetJSONValue::fromArray({number("1")}),
         SnippetJSONValue::fromArray({number("1"), number("1")}), false},
        {"objects", SnippetJSONValue::fromObject({{"a", number("1")}}),
         SnippetJSONValue::fromObject({{"a", number("1")}}), true},
        {"object names", SnippetJSONValue::fromObject({{"a", number("1")}}),
         SnippetJSONValue::fromObject({{"b", number("1")}}), false},
        {"empty array and object", SnippetJSONValue::fromArray({}), SnippetJSONValue::fromObject({}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.left == c.right, c.equal);
    }
}

// A scalar has depth 0 and an empty container already has depth 1; a container adds one to its
// deepest child.
TEST(SnippetJSONValue, DepthCountsContainersOnly) {
    EXPECT_EQ(text("x").depth(), 0);
    EXPECT_EQ(SnippetJSONValue::null().depth(), 0);
    EXPECT_EQ(SnippetJSONValue::fromArray({}).depth(), 1);
    EXPECT_EQ(SnippetJSONValue::fromObject({}).depth(), 1);
    // Outer array, object and inner empty array give 1 + 1 + 1 = 3. The number beside the object
    // adds nothing, as only the deepest branch counts.
    const SnippetJSONValue nested = SnippetJSONValue::fromArray(
        {number("1"), SnippetJSONValue::fromObject({{"a", SnippetJSONValue::fromArray({})}})});
    EXPECT_EQ(nested.depth(), 3);
}

TEST(UnicodeScalarLess, OrdersByCodePointNotByUtf16Unit) {
    // U+FFFD sorts before U+1F600 by code point, although its UTF-16 unit is the larger one.
    const QString replacement = QString::fromUtf8("\uFFFD");
    // In UTF-16 this is a surrogate pair starting with 0xD83D, which is below 0xFFFD, so comparing
    // units would put it first.
    const QString emoji = QString::fromUtf8("\U0001F600");
    const UnicodeScalarLess less;
    EXPECT_TRUE(less(replacement, emoji));
    EXPECT_FALSE(less(emoji, replacement));
    EXPECT_TRUE(less("Z", "a"));
    EXPECT_TRUE(less("a", "ab"));
    // Equal strings are not less than each other, as a strict ordering used for sorted containers
    // requires.
    EXPECT_FALSE(less("ab", "ab"));
    // Listed out of order on purpose: the output has to come out as z (U+007A), U+FFFD, U+1F600.
    // It also shows that these characters are written as plain UTF-8, not as escapes.
    const SnippetJSONValue object =
        SnippetJSONValue::fromObject({{emoji, number("1")}, {replacement, number("2")}, {"z", number("3")}});
    EXPECT_EQ(QString::fromUtf8(object.toCompactJson()),
              QString::fromUtf8("{\"z\":3,\"\uFFFD\":2,\"\U0001F600\":1}"));
}

// The incoming snippet is the receiver and the existing one the argument. A file from the mac
// edition decides the shortcut but not the "windows" member; a file from the windows edition
// decides that member and leaves the existing shortcut alone. Other extra fields follow one rule
// for both: incoming values replace existing ones of the same name, and the rest stay.
TEST(Snippet, MergeForImportFollowsTheEditionThatWroteTheFile) {
    struct Case {
        const char* name;
        bool fromWindows;
        SnippetJSONValue::Object incomingExtras;
        SnippetJSONValue::Object existingExtras;
        SnippetJSONValue::Object expectedExtras;
        // Covers key code and modifiers together; they are taken from the same side, never mixed.
        bool keepsIncomingShortcut;
    };
    const SnippetJSONValue incomingWindows = SnippetJSONValue::fromObject({{"key", text("new")}});
    const SnippetJSONValue existingWindows = SnippetJSONValue::fromObject({{"key", text("old")}});
    // In a windows file a null "windows" member and an absent one mean the same: the existing
    // member is removed. In a mac file the incoming member is ignored even when the existing
    // snippet has none, so the result has none either.
    const std::vector<Case> cases = {
        {"mac file: incoming windows ignored", false, {{"windows", incomingWindows}}, {}, {}, true},
        {"mac file: existing windows kept",
         false,
         {{"windows", incomingWindows}},
         {{"windows", existingWindows}},
         {{"windows", existingWindows}},
         true},
        {"mac file: extras laid over",
         false,
         {{"shared", number("2")}, {"new", number("3")}},
         {{"shared", number("1")}, {"old", number("4")}},
         {{"shared", number("2")}, {"new", number("3")}, {"old", number("4")}},
         true},
        {"windows file: null windows removes it",
         true,
         {{"windows", SnippetJSONValue::null()}},
         {{"windows", existingWindows}},
         {},
         false},
        {"windows file: missing windows removes it", true, {}, {{"windows", existingWindows}}, {}, false},
        {"windows file: incoming windows wins",
         true,
         {{"windows", incomingWindows}},
         {{"windows", existingWindows}},
         {{"windows", incomingWindows}},
         false},
        {"windows file: extras laid over",
         true,
         {{"shared", number("2")}},
         {{"shared", number("1")}, {"old", text("o")}},
         {{"shared", number("2")}, {"old", text("o")}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snippet incoming = sample();
        incoming.label = "Incoming";
        incoming.keyCode = 1;
        incoming.modifiers = 0x1000;
        // Set on the incoming side only, so the check below shows that the merged count comes from
        // there.
        incoming.droppedExtraFields = 2;
        incoming.extraFields = c.incomingExtras;
        Snippet existing = sample();
        existing.keyCode = 9;
        existing.modifiers = 0x300;
        existing.extraFields = c.existingExtras;

        const Snippet merged = incoming.mergedForImport(existing, c.fromWindows);
        EXPECT_EQ(merged.label, QStringLiteral("Incoming"));
        EXPECT_EQ(merged.droppedExtraFields, 2);
        // Both sides have a shortcut in each row, so the result tells which side was chosen: 1
        // with 0x1000 is incoming, 9 with 0x300 is existing.
        EXPECT_EQ(merged.keyCode, c.keepsIncomingShortcut ? 1 : 9);
        EXPECT_EQ(merged.modifiers, c.keepsIncomingShortcut ? 0x1000 : 0x300);
        EXPECT_TRUE(SnippetJSONValue::objectsEqual(merged.extraFields, c.expectedExtras));
    }
}

// The match is exact: another letter case, a trailing space, an unknown name or an empty text
// gives no writer instead of a default one.
TEST(SnippetWriter, ReadsExactlyTheTwoRawTexts) {
    EXPECT_EQ(snippetWriterFromRawText(u"mac"), SnippetWriter::Mac);
    EXPECT_EQ(snippetWriterFromRawText(u"windows"), SnippetWriter::Windows);
    for (const char16_t* other : {u"Mac", u"WINDOWS", u"linux", u"", u"mac "})
        EXPECT_FALSE(snippetWriterFromRawText(other).has_value());
    EXPECT_EQ(rawText(SnippetWriter::Mac), QStringLiteral("mac"));
    EXPECT_EQ(rawText(SnippetWriter::Windows), QStringLiteral("windows"));
}

} // namespace
