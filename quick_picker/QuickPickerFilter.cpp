#include "quick_picker/QuickPickerFilter.h"

#include <QHash>
#include <QStringView>
#include <QUuid>
#include <numeric>

namespace {

// Finds the query's first unit with the vectorised character search and compares the rest in place, which
// beats the general substring search on texts of a few hundred characters.
bool contains(QStringView text, QStringView query) {
    const QChar first = query.front();
    const QStringView rest = query.sliced(1);
    const qsizetype lastStart = text.size() - query.size();
    for (qsizetype start = text.indexOf(first); start >= 0 && start <= lastStart;
         start = text.indexOf(first, start + 1)) {
        if (text.sliced(start + 1, rest.size()) == rest)
            return true;
    }
    return false;
}

// Qt's folding, with runs of ASCII folded here: Qt looks up every character in its tables, which made the
// first search of a large library noticeably slow. Folding goes character by character, so each run of other
// characters can go to Qt alone (a run never splits a surrogate pair).
QString foldedCase(const QString& text) {
    QString folded;
    folded.reserve(text.size());
    const char16_t* const units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        if (units[start] < 0x80) {
            while (end < size && units[end] < 0x80)
                ++end;
            const qsizetype at = folded.size();
            folded.resize(at + end - start);
            char16_t* out = reinterpret_cast<char16_t*>(folded.data()) + at;
            for (qsizetype index = start; index < end; ++index) {
                const char16_t unit = units[index];
                *out++ = char16_t(unsigned(unit - u'A') < 26u ? unit | 0x20 : unit);
            }
        } else {
            while (end < size && units[end] >= 0x80)
                ++end;
            folded.append(QStringView(text).sliced(start, end - start).toString().toCaseFolded());
        }
        start = end;
    }
    return folded;
}

} // namespace

QString QuickPickerFilter::searchForm(const QString& text) {
    return foldedCase(text.normalized(QString::NormalizationForm_C));
}

void QuickPickerFilter::follow(const QList<Snippet>& snippets) {
    if (snippets.isSharedWith(m_snippets) && qsizetype(m_forms.size()) == snippets.size())
        return;
    QHash<QUuid, qsizetype> previousIndex;
    previousIndex.reserve(m_snippets.size());
    for (qsizetype index = 0; index < m_snippets.size(); ++index)
        if (m_forms[size_t(index)].made)
            previousIndex.insert(m_snippets.at(index).id, index);

    std::vector<SearchForms> forms(size_t(snippets.size()));
    m_unmade = 0;
    for (qsizetype index = 0; index < snippets.size(); ++index) {
        const Snippet& snippet = snippets.at(index);
        const auto previous = previousIndex.constFind(snippet.id);
        if (previous != previousIndex.constEnd()) {
            const Snippet& before = m_snippets.at(*previous);
            if (before.label == snippet.label && before.text == snippet.text) {
                forms[size_t(index)] = m_forms[size_t(*previous)];
                continue;
            }
        }
        ++m_unmade;
    }
    m_snippets = snippets;
    m_forms = std::move(forms);
    m_nextUnmade = 0;
    m_lastQuery.clear();
    m_lastMatches.clear();
}

bool QuickPickerFilter::prepare(const QList<Snippet>& snippets, qsizetype count) {
    follow(snippets);
    for (; m_unmade > 0 && count > 0 && m_nextUnmade < snippets.size(); ++m_nextUnmade) {
        SearchForms& forms = m_forms[size_t(m_nextUnmade)];
        if (forms.made)
            continue;
        const Snippet& snippet = snippets.at(m_nextUnmade);
        // An empty label shows as "Untitled snippet", and that is what a search finds it by.
        forms = {searchForm(snippet.displayLabel()), searchForm(snippet.text), true};
        --m_unmade;
        --count;
    }
    return m_unmade == 0;
}

void QuickPickerFilter::release() {
    m_snippets.clear();
    m_forms = {};
    m_unmade = 0;
    m_nextUnmade = 0;
    m_lastQuery.clear();
    m_lastMatches = {};
}

std::vector<qsizetype> QuickPickerFilter::matching(const QList<Snippet>& snippets, const QString& query) {
    const QString foldedQuery = searchForm(query);
    std::vector<qsizetype> kept;
    if (foldedQuery.isEmpty()) {
        kept.resize(size_t(snippets.size()));
        std::iota(kept.begin(), kept.end(), qsizetype(0));
        return kept;
    }
    prepare(snippets, snippets.size());
    // A form that contains the longer query contains the shorter one.
    const bool narrowing = !m_lastQuery.isEmpty() && foldedQuery.contains(m_lastQuery);
    const auto keepMatch = [&](qsizetype index) {
        const SearchForms& forms = m_forms[size_t(index)];
        if (contains(forms.name, foldedQuery) || contains(forms.text, foldedQuery))
            kept.push_back(index);
    };
    if (narrowing) {
        for (qsizetype index : m_lastMatches)
            keepMatch(index);
    } else {
        for (qsizetype index = 0; index < snippets.size(); ++index)
            keepMatch(index);
    }
    m_lastQuery = foldedQuery;
    m_lastMatches = kept;
    return kept;
}
