#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Compares two versions of a snippet's text line by line and, inside changed lines, word by word.
// Texts compare by canonical equivalence; characters are grapheme clusters. A plain value: it keeps no
// reference to the texts it was built from.
class VersionDiff {
public:
    enum class Kind { Unchanged, Added, Removed };

    struct Segment {
        QString text;
        // This piece is not shared with the other line of the pair.
        bool changed = false;

        bool operator==(const Segment&) const = default;
    };

    struct Line {
        // Position in lines(), from 0.
        int id = 0;
        // Without its line break.
        QString text;
        Kind kind = Kind::Unchanged;
        // Word-level pieces of a paired removed or added line; their texts joined give `text`.
        std::optional<QList<Segment>> segments;

        QString accessibilityText() const;
    };

    VersionDiff(const QString& oldText, const QString& newText);

    // Both texts merged in reading order; at each change the removed lines come before the added ones.
    const QList<Line>& lines() const { return m_lines; }
    int removed() const { return m_removed; }
    int added() const { return m_added; }

    // "1 line removed, 2 added · 40 → 52 characters"
    QString summary() const;

    // The pieces between line breaks, empty ones included. CR LF is one break.
    static QStringList splitLines(const QString& text);

private:
    void addWordSegments();

    QList<Line> m_lines;
    int m_removed = 0;
    int m_added = 0;
    int m_beforeCount = 0;
    int m_afterCount = 0;
};
