/*
 * Makes snippets, compares them and merges an imported one with the stored one. Equality goes
 * through the text and JSON helpers for the label, the text and the extra members, while the list
 * comparison looks at ids alone. A merge starts from the imported snippet, lays its extra members
 * over the stored ones, then settles the shortcut and the "windows" member by where the import
 * came from.
 */
#include "library/Snippet.h"

#include "library/CanonicalText.h"

#include <algorithm>

namespace {

const QString windowsMemberName = QStringLiteral("windows");

} // namespace

Snippet Snippet::makeNew() {
    Snippet snippet;
    snippet.id = QUuid::createUuid();
    return snippet;
}

QSet<QUuid> Snippet::idsOf(const QList<Snippet>& snippets) {
    QSet<QUuid> ids;
    ids.reserve(snippets.size());
    for (const Snippet& snippet : snippets)
        ids.insert(snippet.id);
    return ids;
}

bool Snippet::sameIDsInOrder(const QList<Snippet>& left, const QList<Snippet>& right) {
    // The four-iterator form also compares lengths, so a list that is only the start of the other
    // is not equal.
    return std::equal(left.cbegin(), left.cend(), right.cbegin(), right.cend(),
                      [](const Snippet& one, const Snippet& other) { return one.id == other.id; });
}

bool Snippet::hasShortcut() const {
    return keyCode.has_value() && modifiers.has_value();
}

QString Snippet::displayLabel() const {
    return label.isEmpty() ? QStringLiteral("Untitled snippet") : label;
}

// droppedExtraFields is left out, so snippets that differ only in that count are equal.
bool Snippet::operator==(const Snippet& other) const {
    return id == other.id && keyCode == other.keyCode && modifiers == other.modifiers &&
           CanonicalText::equal(label, other.label) && CanonicalText::equal(text, other.text) &&
           SnippetJSONValue::objectsEqual(extraFields, other.extraFields);
}

Snippet Snippet::mergedForImport(const Snippet& existing, bool fromWindows) const {
    Snippet merged = *this;
    merged.extraFields = existing.extraFields;
    for (const auto& [name, value] : extraFields)
        merged.extraFields.insert_or_assign(name, value);

    if (fromWindows) {
        // A file from the Windows edition never changes the shortcut stored here.
        merged.keyCode = existing.keyCode;
        merged.modifiers = existing.modifiers;
        // An explicit null and a missing member both remove it, so the stored one doesn't survive
        // the merge.
        const auto incoming = extraFields.find(windowsMemberName);
        if (incoming == extraFields.end() || incoming->second.kind() == SnippetJSONValue::Kind::Null)
            merged.extraFields.erase(windowsMemberName);
    } else {
        // Only the Windows edition owns its member; a file from here never replaces it.
        const auto kept = existing.extraFields.find(windowsMemberName);
        if (kept == existing.extraFields.end())
            merged.extraFields.erase(windowsMemberName);
        else
            merged.extraFields.insert_or_assign(windowsMemberName, kept->second);
    }
    return merged;
}
