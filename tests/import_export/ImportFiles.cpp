/*
 * Turns snippets into compact JSON bytes for the import tests; the versioned export wraps the bare
 * list in an object.
 */
#include "tests/import_export/ImportFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject objectOf(const Snippet& snippet) {
    QJsonObject object{{"id", snippet.id.toString(QUuid::WithoutBraces).toUpper()},
                       {"label", snippet.label},
                       {"text", snippet.text}};
    // An unset key code or modifier leaves its member out rather than writing null.
    if (snippet.keyCode)
        object.insert("keyCode", *snippet.keyCode);
    if (snippet.modifiers)
        object.insert("modifiers", *snippet.modifiers);
    return object;
}

} // namespace

QByteArray ImportFiles::bareListOf(const QList<Snippet>& snippets) {
    QJsonArray list;
    for (const Snippet& snippet : snippets)
        list.append(objectOf(snippet));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QByteArray ImportFiles::exportOf(const QList<Snippet>& snippets, const QByteArray& header) {
    // The header is pasted in as it stands before a comma, so it has to hold at least one complete
    // member, without braces.
    return "{" + header + R"(,"exported":"2026-05-09T06:13:20Z","snippets":)" + bareListOf(snippets) + "}";
}
