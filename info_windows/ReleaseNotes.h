#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The release notes the program carries, in a tiny, strict subset of HTML: top-level paragraphs and lists of
// items, with bold runs inside. Anything outside it makes the whole document unusable.
class ReleaseNotes {
public:
    static constexpr qsizetype maximumBytes = 131072;

    struct Run {
        QString text;
        bool strong = false;
        bool operator==(const Run&) const = default;
    };
    struct Block {
        bool bullet = false;
        QList<Run> runs;
        bool operator==(const Block&) const = default;
    };

    // The document at `path` (a file or a resource); none when it is missing, unreadable, not valid UTF-8
    // or outside the grammar.
    static std::optional<QList<Block>> load(const QString& path);
    // Strict UTF-8: a damaged byte gives none, never a replacement character.
    static std::optional<QList<Block>> parseBytes(const QByteArray& bytes);
    static std::optional<QList<Block>> parse(const QString& text);
    // A control character other than tab, line feed and carriage return.
    static bool containsForbiddenControl(const QString& text);
};
