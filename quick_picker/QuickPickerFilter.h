#pragma once

#include "library/Snippet.h"

#include <QList>
#include <QString>
#include <vector>

// The Quick Picker's search: keeps the snippets, in library order, whose display name or text contains the
// query, ignoring case and whether accented letters were typed composed or decomposed. The searchable form
// of every snippet is made ahead of the search, a part at a time (`prepare`), or at the first search, and
// kept from one search to the next, made again only for a snippet whose label or text changed, so a keystroke
// costs one plain scan of the library, or of the last matches when the query grows. The forms are about as
// large as the library's texts, so a hidden panel without a query lets go of them (`release`).
class QuickPickerFilter {
public:
    // The positions in `snippets` of the matching ones, in order; all of them for an empty query.
    std::vector<qsizetype> matching(const QList<Snippet>& snippets, const QString& query);
    // Makes the forms of up to `count` more snippets of `snippets`; true once every snippet has its forms.
    bool prepare(const QList<Snippet>& snippets, qsizetype count);
    void release();

    // NFC, then case-folded character by character (ß stays ß) with the table Qt's case-insensitive search
    // uses, so a form contains a query's form exactly when the text contains the query ignoring case.
    static QString searchForm(const QString& text);

private:
    struct SearchForms {
        QString name;
        QString text;
        bool made = false;
    };

    // Takes `snippets` as the list to make forms for, keeping the forms of the snippets that did not change.
    void follow(const QList<Snippet>& snippets);

    // The list the forms are made for; holding it keeps it from changing underneath them.
    QList<Snippet> m_snippets;
    std::vector<SearchForms> m_forms;
    qsizetype m_unmade = 0;
    qsizetype m_nextUnmade = 0;
    // The last query's form and its matches in `m_snippets`, which hold every match of a longer query.
    QString m_lastQuery;
    std::vector<qsizetype> m_lastMatches;
};
