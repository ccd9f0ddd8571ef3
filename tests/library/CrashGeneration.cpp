/*
 * Builds a library, its version histories and its drafts purely from a generation number, and
 * recognises that number again in data handed back. Recognition reads the number from one entry's
 * text, rebuilds the whole content for it and compares. Content that is empty, cut short or mixed
 * from two generations therefore yields no number.
 */
#include "tests/library/CrashGeneration.h"

#include "library/Decimal.h"

#include <algorithm>
#include <string>

namespace {
const QString textPrefix = QStringLiteral("generation ");

// Depends on the index alone, so a snippet keeps its id across generations and in all three kinds
// of content.
QUuid idOf(int index) {
    return QUuid(static_cast<uint>(index + 1), 0x4b51, 0x1000, 0x80, 0, 0, 0, 0, 0, 0, 0);
}

// Takes the word after the prefix: "generation 12 xxx" and "generation 12 version 9" both give 12.
// A missing prefix or a word that is not a number gives nullopt.
std::optional<qint64> generationInText(const QString& text) {
    if (!text.startsWith(textPrefix))
        return std::nullopt;
    bool isNumber = false;
    const qint64 generation =
        text.mid(textPrefix.size()).section(QLatin1Char(' '), 0, 0).toLongLong(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return generation;
}
} // namespace

QList<Snippet> CrashGeneration::snippets(qint64 generation) {
    QList<Snippet> snippets;
    // From 20 to 50 snippets for generations of zero and up: 30 gives 50, 31 falls back to 20.
    const int count = 20 + static_cast<int>(generation % 31);
    for (int index = 0; index < count; ++index) {
        Snippet snippet;
        snippet.id = idOf(index);
        snippet.label = QStringLiteral("Snippet %1").arg(index);
        // The filler makes lengths vary between generations: for generation 12, index 0 gets 50 +
        // 84 = 134 letters.
        snippet.text = textPrefix + QString::number(generation) + QLatin1Char(' ') +
                       QString(50 + static_cast<int>((generation * 7 + index) % 200), QLatin1Char('x'));
        // The extra field comes and goes, present only when the generation divides by 3.
        if (index == 0 && generation % 3 == 0) {
            snippet.extraFields.emplace(
                QStringLiteral("generation"),
                SnippetJSONValue::fromNumber(*Decimal::fromLiteral(std::to_string(generation))));
        }
        snippets.append(snippet);
    }
    return snippets;
}

std::optional<qint64> CrashGeneration::generationOf(const QList<Snippet>& snippets) {
    if (snippets.isEmpty())
        return std::nullopt;
    const std::optional<qint64> generation = generationInText(snippets.first().text);
    // Qualified because the parameter hides the member function of the same name.
    if (!generation || snippets != CrashGeneration::snippets(*generation))
        return std::nullopt;
    return generation;
}

VersionStore::File CrashGeneration::versions(qint64 generation) {
    // Two more histories than there are drafts, so some snippets have versions but no draft.
    VersionStore::File file;
    // The edited snippets have taken their baseline, so setting their drafts adds no version.
    for (int index = 0; index < editedSnippets + 2; ++index) {
        VersionStore::History history;
        history.baselineTaken = true;
        history.nextNumber = generation + 2 + index;
        // Keeps at most the five numbers below nextNumber: generation 10, index 0 has nextNumber
        // 12 and versions 7 to 11. Generation 0 starts at 1 and has just version 1 there.
        for (qint64 number = std::max<qint64>(1, history.nextNumber - 5); number < history.nextNumber;
             ++number) {
            // Eighths are exact in a double, so the times can be compared for equality.
            history.versions.append(
                {number, 800000000.0 + double(number) / 8,
                 textPrefix + QString::number(generation) + QStringLiteral(" version ") +
                     QString::number(number),
                 number % 3 == 0 ? VersionStore::Kind::baseline : VersionStore::Kind::saved, std::nullopt});
        }
        file.snippets.insert(VersionStore::historyKey(idOf(index)), history);
    }
    return file;
}

std::optional<qint64> CrashGeneration::generationOf(const VersionStore::File& versions) {
    // Both levels are checked because first() needs a non-empty container.
    if (versions.snippets.isEmpty() || versions.snippets.first().versions.isEmpty())
        return std::nullopt;
    const std::optional<qint64> generation =
        generationInText(versions.snippets.first().versions.first().text);
    if (!generation || versions != CrashGeneration::versions(*generation))
        return std::nullopt;
    return generation;
}

DraftStore::File CrashGeneration::drafts(qint64 generation) {
    const QList<Snippet> library = snippets(generation);
    DraftStore::File file;
    // Needs editedSnippets to be no more than 20, the smallest library size.
    for (int index = 0; index < editedSnippets; ++index)
        file.snippets.insert(DraftStore::uuidText(library.at(index).id), library.at(index).text);
    // Matches the newest version that versions() gives the first snippet: generation 10 has 11 in
    // both.
    file.importedVersions = QMap<QString, qint64>{{DraftStore::uuidText(library.first().id), generation + 1}};
    return file;
}

std::optional<qint64> CrashGeneration::generationOf(const DraftStore::File& drafts) {
    if (drafts.snippets.isEmpty())
        return std::nullopt;
    // Any entry would do, since each draft text carries the generation.
    const std::optional<qint64> generation = generationInText(drafts.snippets.first());
    if (!generation || drafts != CrashGeneration::drafts(*generation))
        return std::nullopt;
    return generation;
}
