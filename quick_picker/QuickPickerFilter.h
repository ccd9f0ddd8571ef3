#pragma once

#include "library/Snippet.h"

#include <QList>
#include <QString>
#include <vector>

// The Quick Picker's search: keeps the snippets, in library order, whose display name or text contains the
// query, ignoring case and whether accented letters were typed composed or decomposed. The searchable form
// of every snippet is made at the first search and kept from one search to the next, made again only for a
// snippet whose label or text changed, so a keystroke costs one plain scan of the library. The forms are
// about as large as the library's texts, so an empty query (every opening of the panel starts with one) lets
// go of them.
class QuickPickerFilter {
public:
    // The positions in `snippets` of the matching ones, in order; all of them for an empty query.
    std::vector<qsizetype> matching(const QList<Snippet>& snippets, const QString& query);

    // NFC, then case-folded character by character (ß stays ß) with the table Qt's case-insensitive search
    // uses, so a form contains a query's form exactly when the text contains the query ignoring case.
    static QString searchForm(const QString& text);

private:
    struct SearchForms {
        QString name;
        QString text;
    };

    void update(const QList<Snippet>& snippets);

    // The list the forms were made for; holding it keeps it from changing underneath them.
    QList<Snippet> m_snippets;
    std::vector<SearchForms> m_forms;
};
