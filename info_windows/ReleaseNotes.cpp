/*
 * Turns a small HTML-like markup into blocks, each a paragraph or list item made of plain and
 * strong runs. load() reads the bytes, parseBytes() decodes them and parse() walks the text once,
 * with a stack of open tags deciding what may come next. A failure at any stage gives nullopt for
 * the whole text, so a caller never receives partial notes.
 */
#include "info_windows/ReleaseNotes.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace {
// Splitting by cluster keeps a combining mark with its base, so a "<" followed by one is not equal
// to "<" and does not open a tag.
QStringList graphemeClusters(const QString& text) {
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

bool isWhiteSpace(const QString& character) {
    // Testing the first code point is enough for CR LF, which is a single cluster.
    const char32_t first = character.toUcs4().value(0);
    // The Unicode White_Space property: the separators and the five layout controls with U+0085.
    return QChar::isSpace(first);
}

// The text from `from` through the first cluster equal to `end`; none without one.
std::optional<std::pair<QString, qsizetype>> runThrough(const QStringList& clusters, qsizetype from,
                                                        const QString& end) {
    // The returned index is one past the end cluster, where parsing resumes: "<p>a" read from 0
    // gives "<p>" and 3.
    QString text;
    for (qsizetype i = from; i < clusters.size(); ++i) {
        text += clusters[i];
        if (clusters[i] == end)
            return std::make_pair(text, i + 1);
    }
    return std::nullopt;
}

// Matches exact spellings only; any other entity, such as "&nbsp;", gives none and makes parse()
// reject the text.
std::optional<QString> entityText(const QString& entity) {
    if (entity == QStringLiteral("&amp;"))
        return QStringLiteral("&");
    if (entity == QStringLiteral("&lt;"))
        return QStringLiteral("<");
    if (entity == QStringLiteral("&gt;"))
        return QStringLiteral(">");
    if (entity == QStringLiteral("&quot;"))
        return QStringLiteral("\"");
    if (entity == QStringLiteral("&#39;"))
        return QStringLiteral("'");
    return std::nullopt;
}
} // namespace

std::optional<QList<ReleaseNotes::Block>> ReleaseNotes::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseBytes(file.readAll());
}

std::optional<QList<ReleaseNotes::Block>> ReleaseNotes::parseBytes(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of a remainder kept for a
    // next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Decoding happens in this conversion to QString, so hasError() has to be asked afterwards.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return parse(text);
}

bool ReleaseNotes::containsForbiddenControl(const QString& text) {
    for (char32_t scalar : text.toUcs4()) {
        if (scalar < 0x20 && scalar != u'\t' && scalar != u'\n' && scalar != u'\r')
            return true;
    }
    return false;
}

std::optional<QList<ReleaseNotes::Block>> ReleaseNotes::parse(const QString& text) {
    // The limit counts UTF-8 bytes, not characters: "é" counts as 2. Empty text is refused too.
    const qsizetype size = text.toUtf8().size();
    if (size < 1 || size > maximumBytes)
        return std::nullopt;
    static const QStringList names{QStringLiteral("p"), QStringLiteral("ul"), QStringLiteral("li"),
                                   QStringLiteral("strong")};

    const QStringList clusters = graphemeClusters(text);
    // The stack holds the open tag names, outermost first; runs gathers the text of the current
    // block until its p or li closes.
    QStringList stack;
    QList<Block> blocks;
    QList<Run> runs;
    const auto add = [&](const QString& added) {
        const QString top = stack.isEmpty() ? QString() : stack.last();
        if (top == QStringLiteral("p") || top == QStringLiteral("li") || top == QStringLiteral("strong")) {
            const bool strong = top == QStringLiteral("strong");
            // Text arrives cluster by cluster, so neighbours of one style are joined:
            // "ab<strong>c</strong>d" gives the runs "ab", "c" and "d".
            if (!runs.isEmpty() && runs.last().strong == strong)
                runs.last().text += added;
            else
                runs.append({added, strong});
            return true;
        }
        // Between blocks only white space is allowed, and it is dropped.
        for (const QString& character : graphemeClusters(added)) {
            if (!isWhiteSpace(character))
                return false;
        }
        return true;
    };

    qsizetype i = 0;
    while (i < clusters.size()) {
        const QString& c = clusters[i];
        if (c == QStringLiteral("<")) {
            const auto tag = runThrough(clusters, i, QStringLiteral(">"));
            if (!tag)
                return std::nullopt;
            i = tag->second;
            const bool closing = tag->first.startsWith(QStringLiteral("</"));
            // Strips the brackets: "</li>" has 5 characters, so 2 are taken from position 2.
            // Attributes, spaces and capitals stay in the name and fail the lookup below.
            const QString name = tag->first.mid(closing ? 2 : 1, tag->first.size() - (closing ? 3 : 2));
            if (!names.contains(name))
                return std::nullopt;
            if (closing) {
                // A closing tag must match the innermost open one, so p or li cannot close while a
                // strong inside it is open.
                if (stack.isEmpty() || stack.last() != name)
                    return std::nullopt;
                stack.removeLast();
                // Closing strong or ul adds no block. An empty paragraph still adds one, without
                // runs.
                if (name == QStringLiteral("p") || name == QStringLiteral("li")) {
                    blocks.append({name == QStringLiteral("li"), runs});
                    runs.clear();
                }
            } else if (name == QStringLiteral("p") || name == QStringLiteral("ul")) {
                // Both are allowed only at the top level, so lists do not nest and the stack never
                // grows beyond ul, li, strong.
                if (!stack.isEmpty())
                    return std::nullopt;
                stack.append(name);
            } else if (name == QStringLiteral("li")) {
                if (stack != QStringList{QStringLiteral("ul")})
                    return std::nullopt;
                stack.append(name);
            } else {
                // Strong must sit directly in p or li, which also rules out strong within strong.
                if (stack.isEmpty() ||
                    (stack.last() != QStringLiteral("p") && stack.last() != QStringLiteral("li")))
                    return std::nullopt;
                stack.append(name);
            }
            continue;
        }
        if (c == QStringLiteral("&")) {
            const auto entity = runThrough(clusters, i, QStringLiteral(";"));
            if (!entity)
                return std::nullopt;
            const std::optional<QString> replacement = entityText(entity->first);
            // The replacement goes straight to add() and is not scanned again, so "&lt;p&gt;"
            // stays text and opens no tag.
            if (!replacement || !add(*replacement))
                return std::nullopt;
            i = entity->second;
            continue;
        }
        if (containsForbiddenControl(c) || !add(c))
            return std::nullopt;
        ++i;
    }
    // Rejects tags left open, and text that produced no block, such as white space alone or
    // "<ul></ul>".
    if (!stack.isEmpty() || blocks.isEmpty())
        return std::nullopt;
    return blocks;
}
