/*
 * Holds the picker's filter to two references. Its search forms must match just where a composed,
 * case-insensitive Qt search does, which is tested on chosen words and then on every character
 * with another case. A filter that lives through many searches must also find what the library
 * holds at that moment, whatever it kept from earlier ones. The last test gets its expected rows
 * from a new filter at each step, so the long-lived filter is compared with one that has nothing
 * kept.
 */
#include "quick_picker/QuickPickerFilter.h"
#include "tests/support/QStringPrinting.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// What the picker has always meant by "contains": both sides composed, then Qt's case-insensitive search.
bool containsIgnoringCase(const QString& text, const QString& query) {
    // Qt's search does not normalize. Without composing, "e" followed by U+0301 would not be found
    // in a text that holds the single character U+00E9.
    return text.normalized(QString::NormalizationForm_C)
        .contains(query.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive);
}

bool containsBySearchForm(const QString& text, const QString& query) {
    // This search is case-sensitive, so all the folding must already have happened in the two
    // forms.
    return QuickPickerFilter::searchForm(text).contains(QuickPickerFilter::searchForm(query));
}

QString fromCodePoint(char32_t codePoint) {
    // A code point above U+FFFF becomes two UTF-16 units here, so the length of the result can be
    // 2.
    return QString::fromUcs4(&codePoint, 1);
}

TEST(QuickPickerFilterMatching, SearchFormsMatchExactlyWhereTheCaseInsensitiveSearchDoes) {
    struct Case {
        const char* name;
        QString text;
        QString query;
        bool matches;
    };
    // The sigma case works because capital U+03A3 and final U+03C2 both fold to U+03C3. The Kelvin
    // sign U+212A already turns into a plain K when composed.
    const std::vector<Case> cases = {
        {"plain letters", "Email signature", "SIGN", true},
        {"decomposed query, composed text", u"Caf\u00E9 hours"_qs, u"CAFE\u0301"_qs, true},
        {"Kelvin sign and k", u"5 \u212A"_qs, "5 k", true},
        {"final and capital sigma", u"\u039F\u0394\u039F\u03A3"_qs, u"\u03BF\u03B4\u03BF\u03C2"_qs, true},
        {"letters beyond the first plane", u"\U00010400\U00010401"_qs, u"\U00010428\U00010429"_qs, true},
        // One character never folds into two: ß is not ss.
        {"sharp s", u"Stra\u00DFe"_qs, "STRASSE", false},
        {"dotted capital I", u"\u0130stanbul"_qs, "istanbul", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The expected value is checked against the reference search as well, so a wrong table
        // entry shows up as such.
        EXPECT_EQ(containsIgnoringCase(test.text, test.query), test.matches);
        EXPECT_EQ(containsBySearchForm(test.text, test.query), test.matches);
    }

    // Every character that has another case, against each of its case forms, both ways round.
    int mismatches = 0;
    for (char32_t codePoint = 1; codePoint <= 0x10FFFF; ++codePoint) {
        // Surrogates are halves of a UTF-16 pair and not characters by themselves.
        if (QChar::isSurrogate(codePoint))
            continue;
        const std::vector<char32_t> forms = {QChar::toUpper(codePoint), QChar::toLower(codePoint),
                                             QChar::toTitleCase(codePoint), QChar::toCaseFolded(codePoint)};
        // Characters without another case are skipped, which keeps a sweep over more than a
        // million code points short.
        if (std::all_of(forms.begin(), forms.end(), [&](char32_t form) { return form == codePoint; }))
            continue;
        const QString character = fromCodePoint(codePoint);
        for (char32_t form : forms) {
            const QString other = fromCodePoint(form);
            for (const auto& [text, query] : {std::pair(character, other), std::pair(other, character)}) {
                // The match has to be found inside a longer text, starting at its second
                // character. With "b" in front on both sides, a combining mark meets the same
                // neighbour in the text and in the query.
                const QString longText = "ab" + text + "cd";
                const QString longQuery = "b" + query;
                // The count goes up only when the two searches disagree, because && stops early
                // otherwise. The first five disagreements are printed; a sixth is counted but adds
                // no message, so a broken form cannot flood the output.
                if (containsIgnoringCase(longText, longQuery) != containsBySearchForm(longText, longQuery) &&
                    ++mismatches <= 5)
                    ADD_FAILURE() << "U+" << std::hex << unsigned(codePoint) << " against U+"
                                  << unsigned(form);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

Snippet labelled(const QString& label, const QString& text) {
    Snippet snippet = Snippet::makeNew();
    snippet.label = label;
    snippet.text = text;
    return snippet;
}

// The display names of the snippets at `positions` of the library.
QStringList labels(const QList<Snippet>& library, const std::vector<qsizetype>& positions) {
    // Positions index the library that was searched, so a caller must pass that same list,
    // unchanged since the search.
    QStringList result;
    for (qsizetype position : positions)
        result.append(library.at(position).displayLabel());
    return result;
}

// One filter follows a library through edits; each search must see the library as it is at that moment,
// never the forms kept from an earlier one.
TEST(QuickPickerFilterMatching, SearchesTheLibraryAsItIsNow) {
    QList<Snippet> library = {labelled("Agenda", "weekly plan"), labelled("Address", "12 Main Street"),
                              labelled("Plans", "for the weekend")};
    QuickPickerFilter filter;
    // This first search gives the filter something to keep; without it the first edit below could
    // not reveal stale forms.
    ASSERT_EQ(labels(library, filter.matching(library, "PLAN")), (QStringList{"Agenda", "Plans"}));

    struct Step {
        const char* name;
        std::function<void(QList<Snippet>&)> edit;
        QString query;
        QStringList expected;
    };
    // The edits add up, so the order of the steps matters. After the first two, no snippet
    // contains "plan" any more, and the empty result proves that neither the old label nor the old
    // text is still searched. A snippet without a label is found by the name displayed for it.
    const std::vector<Step> steps = {
        {"a label renamed", [](QList<Snippet>& l) { l[2].label = "Trips"; }, "plan", {"Agenda"}},
        {"a text rewritten", [](QList<Snippet>& l) { l[0].text = "daily notes"; }, "plan", {}},
        {"a label emptied", [](QList<Snippet>& l) { l[1].label.clear(); }, "untitled", {"Untitled snippet"}},
        {"library reordered",
         [](QList<Snippet>& l) { l.move(2, 0); },
         "e",
         {"Trips", "Agenda", "Untitled snippet"}},
        {"a snippet replaced under the same id",
         [](QList<Snippet>& l) {
             // Position and id both stay the same here, so neither is enough to tell that the kept
             // forms are out of date.
             const QUuid id = l[0].id;
             l[0] = labelled("Invoice", "net 30");
             l[0].id = id;
         },
         "net",
         {"Invoice"}},
        {"a snippet removed", [](QList<Snippet>& l) { l.removeAt(0); }, "net", {}},
        {"every snippet matches", [](QList<Snippet>&) {}, "a", {"Agenda", "Untitled snippet"}},
        {"empty query", [](QList<Snippet>&) {}, QString(), {"Agenda", "Untitled snippet"}},
        {"a text rewritten after an empty query",
         [](QList<Snippet>& l) { l[1].text = "plan for Monday"; },
         "plan",
         {"Untitled snippet"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The list the filter saw last is edited in place, as the caller's own copy.
        step.edit(library);
        EXPECT_EQ(labels(library, filter.matching(library, step.query)), step.expected);
    }
}

// A growing query is looked for only among the last matches, and forms may be made ahead a part at a time;
// the rows must be those a new filter finds for the whole query at once.
TEST(QuickPickerFilterMatching, AQueryTypedKeyByKeyFindsWhatTheWholeQueryTypedAtOnceFinds) {
    QList<Snippet> library = {
        labelled(u"Caf\u00E9 hours"_qs, "open at nine"),  labelled("Cafeteria", "lunch"),
        labelled(u"5 \u212A"_qs, "temperature"),          labelled("", "cafe menu"),
        labelled(u"\u039F\u0394\u039F\u03A3"_qs, "road"), labelled("Kettle", u"Stra\u00DFe"_qs)};
    // The one filter carries its last query and matches from step to step, and two of the steps
    // also call prepare on it between searches.
    QuickPickerFilter filter;
    struct Step {
        const char* name;
        std::function<void(QList<Snippet>&)> change;
        QString query;
    };
    // A longer query does not always narrow the last result. "cafe" misses "Café hours", but
    // adding U+0301 composes the last letter to U+00E9, and that snippet is then the one that
    // matches. Searching just the earlier matches would lose it. Removing the first snippet moves
    // all later positions down by one, so remembered positions go wrong as well.
    const std::vector<Step> steps = {
        {"first letter", {}, "c"},
        {"more letters", {}, "caf"},
        {"forms made ahead in part", [&](QList<Snippet>& l) { filter.prepare(l, 2); }, "cafe"},
        {"a combining accent composes with the last letter", {}, u"cafe\u0301"_qs},
        {"the accent deleted", {}, "cafe"},
        {"a snippet renamed to match", [](QList<Snippet>& l) { l[1].label = "Cafe bar"; }, "cafe "},
        {"a snippet removed", [](QList<Snippet>& l) { l.removeAt(0); }, "cafe b"},
        {"a new library, forms made ahead",
         [&](QList<Snippet>& l) {
             // The new snippet cannot be among the matches for "cafe b", yet it is the one that
             // "cafe bi" must find.
             l.append(labelled("cafe bistro", "x"));
             filter.prepare(l, 1);
         },
         "cafe bi"},
        {"everything deleted", {}, QString()},
        {"Kelvin sign", {}, u"\u212A"_qs},
        {"and more", {}, u"\u212Ae"_qs},
        {"sigma", {}, u"\u03BF\u03B4"_qs},
        {"final sigma", {}, u"\u03BF\u03B4\u03BF\u03C2"_qs},
        {"untitled", {}, "untitled"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Steps written with {} hold an empty function, and calling that would throw.
        if (step.change)
            step.change(library);
        // Made anew for each step, this filter has no earlier query, matches or forms to reuse, so
        // its rows serve as the expected ones.
        QuickPickerFilter atOnce;
        EXPECT_EQ(labels(library, filter.matching(library, step.query)),
                  labels(library, atOnce.matching(library, step.query)));
    }
}

} // namespace
