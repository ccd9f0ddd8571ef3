/*
 * Turns JSON text into a list of snippets and snippets back into compact JSON. Decoding parses the
 * text into nodes, then checks each element in turn: the known members first, then the unknown
 * ones, which are kept as values or dropped and counted. The first bad known member ends the whole
 * decoding with an error sentence, whereas a bad unknown member costs only itself. Encoding
 * appends everything to one byte array and weaves the known members in among the extra ones when
 * sorted keys are asked for.
 */
#include "library/SnippetJSON.h"

#include "library/UuidText.h"

#include "library/SnippetJSONReader.h"

#include <array>

namespace {

const QString idName = QStringLiteral("id");
const QString labelName = QStringLiteral("label");
const QString textName = QStringLiteral("text");
const QString keyCodeName = QStringLiteral("keyCode");
const QString modifiersName = QStringLiteral("modifiers");
const QString windowsName = QStringLiteral("windows");

bool isKnownName(const QString& name) {
    return name == idName || name == labelName || name == textName || name == keyCodeName ||
           name == modifiersName;
}

// A known name, or "windows", written in another letter case.
bool isKnownNameInOtherCase(const QString& name) {
    // "modifiers" is the longest of these names, so a longer one can't match and need not be
    // lowercased; adding a longer name below would mean raising this bound.
    if (name.size() > modifiersName.size())
        return false;
    const QString lower = name.toLower();
    return lower == idName || lower == labelName || lower == textName || lower == QLatin1String("keycode") ||
           lower == modifiersName || lower == windowsName;
}
QString memberProblem(qsizetype number, const QString& name, const char* problem) {
    return QStringLiteral("The \"%1\" member of snippet %2 %3.")
        .arg(name)
        .arg(number)
        .arg(QLatin1String(problem));
}

void appendInteger(QByteArray& out, qint64 value) {
    out.append(QByteArray::number(value));
}

} // namespace

std::optional<QList<Snippet>> SnippetJSON::decodeArray(QByteArrayView json, QString* errorDescription) {
    // The document lives only within this call, so it may use the caller's bytes in place.
    const std::optional<SnippetJSONDocument> document =
        SnippetJSONReader::parse(QByteArray::fromRawData(json.data(), json.size()), errorDescription);
    if (!document)
        return std::nullopt;
    // The nodes point into the document, so all decoding has to finish before it goes out of scope
    // here.
    return decodeArray(document->root(), errorDescription);
}

std::optional<QList<Snippet>> SnippetJSON::decodeArray(const SnippetJSONNode& array,
                                                       QString* errorDescription) {
    if (array.kind() != SnippetJSONNode::Kind::Array) {
        if (errorDescription)
            *errorDescription = QStringLiteral("The data isn't a list of snippets.");
        return std::nullopt;
    }
    const std::vector<SnippetJSONNode> elements = array.elements();
    QList<Snippet> snippets;
    snippets.reserve(static_cast<qsizetype>(elements.size()));
    QByteArray scratch;
    for (const SnippetJSONNode& element : elements) {
        // Numbers in error sentences count from 1: with two snippets already decoded, a failure
        // names snippet 3.
        std::optional<Snippet> snippet =
            decodeSnippet(element, snippets.size() + 1, errorDescription, scratch);
        if (!snippet)
            return std::nullopt;
        snippets.append(std::move(*snippet));
    }
    return snippets;
}

std::optional<Snippet> SnippetJSON::decodeSnippet(const SnippetJSONNode& node, qsizetype number,
                                                  QString* errorDescription, QByteArray& scratch) {
    const auto fail = [errorDescription](QString sentence) -> std::optional<Snippet> {
        if (errorDescription)
            *errorDescription = std::move(sentence);
        return std::nullopt;
    };
    if (node.kind() != SnippetJSONNode::Kind::Object)
        return fail(QStringLiteral("Snippet %1 isn't a JSON object.").arg(number));

    const std::vector<std::pair<QString, SnippetJSONNode>> members = node.members();
    // A plain search is enough: members() has already left one entry per name, the last one
    // written.
    const auto member = [&members](const QString& name) -> const SnippetJSONNode* {
        for (const auto& [memberName, value] : members)
            if (memberName == name)
                return &value;
        return nullptr;
    };

    Snippet snippet;
    const SnippetJSONNode* id = member(idName);
    if (!id)
        return fail(memberProblem(number, idName, "is missing"));
    const std::optional<QUuid> uuid =
        id->kind() == SnippetJSONNode::Kind::String ? UuidText::parse(id->string()) : std::nullopt;
    if (!uuid)
        return fail(memberProblem(number, idName, "isn't a UUID"));
    snippet.id = *uuid;
    for (const auto& [name, target] :
         {std::pair{&labelName, &snippet.label}, std::pair{&textName, &snippet.text}}) {
        const SnippetJSONNode* value = member(*name);
        if (!value)
            return fail(memberProblem(number, *name, "is missing"));
        if (value->kind() != SnippetJSONNode::Kind::String)
            return fail(memberProblem(number, *name, "isn't a string"));
        *target = value->string();
    }
    for (const auto& [name, target] :
         {std::pair{&keyCodeName, &snippet.keyCode}, std::pair{&modifiersName, &snippet.modifiers}}) {
        const SnippetJSONNode* value = member(*name);
        // Null counts as absent, so the optional stays empty. Each of the two is read by itself: a
        // key code without modifiers is accepted here.
        if (!value || value->kind() == SnippetJSONNode::Kind::Null)
            continue;
        const std::optional<qint64> integer = value->integerValue();
        if (!integer)
            return fail(memberProblem(number, *name, "isn't an integer"));
        *target = integer;
    }

    for (const auto& [name, node] : members) {
        if (isKnownName(name))
            continue;
        // "Label" or "Windows" is dropped and counted, while "windows" itself goes on to the
        // checks below like other extra members.
        if (name != windowsName && isKnownNameInOtherCase(name)) {
            ++snippet.droppedExtraFields;
            continue;
        }
        // Both tests come before toValue(): an unreadable part would leave it empty, and the value
        // is dereferenced below, while the depth limit bounds its recursion.
        if (node.containsUnreadable() || node.depth() > maximumExtraFieldDepth) {
            ++snippet.droppedExtraFields;
            continue;
        }
        std::optional<SnippetJSONValue> value = node.toValue();
        // Our compact form is never longer than the text it was read from: only long values are written out.
        if (node.sourceLength() > maximumExtraFieldBytes) {
            // Size is judged in compact form, so a member of 70,000 bytes that is mostly white
            // space may still be kept. Emptying the buffer first keeps the previous member's bytes
            // out of the count.
            scratch.resize(0);
            value->appendCompactJson(scratch);
            if (scratch.size() > maximumExtraFieldBytes) {
                ++snippet.droppedExtraFields;
                continue;
            }
        }
        snippet.extraFields.insert_or_assign(name, std::move(*value));
    }
    return snippet;
}

QByteArray SnippetJSON::encodeArray(const QList<Snippet>& snippets, bool sortedKeys) {
    QByteArray out;
    out.append('[');
    bool first = true;
    for (const Snippet& snippet : snippets) {
        if (!first)
            out.append(',');
        first = false;
        appendSnippet(out, snippet, sortedKeys);
    }
    out.append(']');
    return out;
}

QByteArray SnippetJSON::encodeSnippet(const Snippet& snippet, bool sortedKeys) {
    QByteArray out;
    appendSnippet(out, snippet, sortedKeys);
    return out;
}

void SnippetJSON::appendSnippet(QByteArray& out, const Snippet& snippet, bool sortedKeys) {
    struct KnownMember {
        const QString* name;
        bool present;
    };
    // In writing order; the sorted order of these names is id, keyCode, label, modifiers, text.
    const std::array<KnownMember, 5> known{{{&idName, true},
                                            {&labelName, true},
                                            {&textName, true},
                                            {&keyCodeName, snippet.keyCode.has_value()},
                                            {&modifiersName, snippet.modifiers.has_value()}}};
    // Indexes into the array above: 0 is id, 3 keyCode, 1 label, 4 modifiers and 2 text. A new
    // known member needs a place in both orders and a case in the switch below.
    static constexpr std::array<int, 5> sortedKnownOrder{0, 3, 1, 4, 2};
    static constexpr std::array<int, 5> writingOrder{0, 1, 2, 3, 4};
    const std::array<int, 5>& order = sortedKeys ? sortedKnownOrder : writingOrder;

    bool first = true;
    const auto appendName = [&out, &first](const QString& name) {
        if (!first)
            out.append(',');
        first = false;
        SnippetJSONValue::appendJsonString(out, name);
        out.append(':');
    };
    // Checks presence before writing the name, so a skipped member leaves no stray comma and the
    // optionals below are dereferenced only when set.
    const auto appendKnown = [&](int index) {
        if (!known[index].present)
            return;
        appendName(*known[index].name);
        switch (index) {
        case 0:
            out.append('"').append(UuidText::format(snippet.id).toLatin1()).append('"');
            break;
        case 1:
            SnippetJSONValue::appendJsonString(out, snippet.label);
            break;
        case 2:
            SnippetJSONValue::appendJsonString(out, snippet.text);
            break;
        case 3:
            appendInteger(out, *snippet.keyCode);
            break;
        case 4:
            appendInteger(out, *snippet.modifiers);
            break;
        }
    };

    out.append('{');
    const UnicodeScalarLess less;
    size_t nextKnown = 0;
    for (const auto& [name, value] : snippet.extraFields) {
        // A known name among the extra members would give the object two members of that name, so
        // the snippet's own field wins.
        if (isKnownName(name))
            continue;
        // A merge of two sorted sequences, which relies on extraFields iterating in the order of
        // `less`. With an extra member "m", id, keyCode and label go first, then "m", and
        // modifiers and text wait for the end. Unsorted, the first extra member brings out every
        // known one before it.
        if (sortedKeys)
            while (nextKnown < order.size() && less(*known[order[nextKnown]].name, name))
                appendKnown(order[nextKnown++]);
        else
            while (nextKnown < order.size())
                appendKnown(order[nextKnown++]);
        appendName(name);
        value.appendCompactJson(out);
    }
    // Writes the known members that sort after the last extra one, or all that are present when
    // there are no extra members.
    while (nextKnown < order.size())
        appendKnown(order[nextKnown++]);
    out.append('}');
}
