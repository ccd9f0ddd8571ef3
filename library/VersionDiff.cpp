#include "library/VersionDiff.h"

#include "library/UnicodeText.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// More word tokens than this over all paired lines turns the word pass off, so a rewritten long text
// compares at line level only.
constexpr int wordTokenLimit = 5000;

// The Unicode White_Space property. Every such code point is in the BMP, so one UTF-16 unit decides.
bool isWhiteSpace(char16_t unit) {
    return (unit >= 0x0009 && unit <= 0x000D) || unit == 0x0020 || unit == 0x0085 || unit == 0x00A0 ||
           unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 ||
           unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

// Interns a text by its canonical decomposition, so canonically equivalent texts get the same id.
int canonicalId(QHash<QString, int>& ids, const QString& text) {
    const QString key = text.normalized(QString::NormalizationForm_D);
    const auto found = ids.constFind(key);
    if (found != ids.cend()) {
        return found.value();
    }
    const int id = int(ids.size());
    ids.insert(key, id);
    return id;
}

using Flags = std::vector<char>;

// Finds a point on a shortest edit path from a[0..n) to b[0..m), splitting the problem in two, in linear
// space (Myers' middle snake). Both sequences are non-empty and differ in their first and last elements.
// Returns nothing when the two share no element.
std::optional<std::pair<int, int>> middlePoint(const int* a, int n, const int* b, int m,
                                               std::vector<int>& forward, std::vector<int>& backward) {
    const int maxD = (n + m + 1) / 2;
    const int offset = maxD;
    const int size = 2 * maxD + 2;
    forward.assign(size, -1);
    backward.assign(size, -1);
    forward[offset + 1] = 0;
    backward[offset + 1] = 0;
    const int delta = n - m;
    // With an odd delta the paths meet while the forward one extends, otherwise while the backward one does.
    const bool forwardMeets = delta % 2 != 0;
    // Diagonals whose paths ran off the grid are skipped from then on.
    int forwardStart = 0, forwardEnd = 0, backwardStart = 0, backwardEnd = 0;
    for (int d = 0; d < maxD; ++d) {
        for (int k = -d + forwardStart; k <= d - forwardEnd; k += 2) {
            const int index = offset + k;
            int x = (k == -d || (k != d && forward[index - 1] < forward[index + 1])) ? forward[index + 1]
                                                                                     : forward[index - 1] + 1;
            int y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            forward[index] = x;
            if (x > n) {
                forwardEnd += 2;
            } else if (y > m) {
                forwardStart += 2;
            } else if (forwardMeets) {
                const int mirrored = offset + delta - k;
                if (mirrored >= 0 && mirrored < size && backward[mirrored] != -1 &&
                    x >= n - backward[mirrored]) {
                    return std::pair{x, y};
                }
            }
        }
        for (int k = -d + backwardStart; k <= d - backwardEnd; k += 2) {
            const int index = offset + k;
            int x = (k == -d || (k != d && backward[index - 1] < backward[index + 1]))
                        ? backward[index + 1]
                        : backward[index - 1] + 1;
            int y = x - k;
            while (x < n && y < m && a[n - x - 1] == b[m - y - 1]) {
                ++x;
                ++y;
            }
            backward[index] = x;
            if (x > n) {
                backwardEnd += 2;
            } else if (y > m) {
                backwardStart += 2;
            } else if (!forwardMeets) {
                const int mirrored = offset + delta - k;
                if (mirrored >= 0 && mirrored < size && forward[mirrored] != -1 &&
                    forward[mirrored] >= n - x) {
                    const int forwardX = forward[mirrored];
                    return std::pair{forwardX, forwardX - (mirrored - offset)};
                }
            }
        }
    }
    return std::nullopt;
}

// Marks the positions of a that a shortest edit script removes and those of b that it inserts. Divide and
// conquer on middle points keeps memory linear in the input.
void markEdits(const std::vector<int>& a, const std::vector<int>& b, Flags& removed, Flags& inserted) {
    struct Range {
        int aBegin, aEnd, bBegin, bEnd;
    };
    std::vector<int> forward;
    std::vector<int> backward;
    std::vector<Range> pending{{0, int(a.size()), 0, int(b.size())}};
    while (!pending.empty()) {
        Range range = pending.back();
        pending.pop_back();
        while (range.aBegin < range.aEnd && range.bBegin < range.bEnd && a[range.aBegin] == b[range.bBegin]) {
            ++range.aBegin;
            ++range.bBegin;
        }
        while (range.aBegin < range.aEnd && range.bBegin < range.bEnd &&
               a[range.aEnd - 1] == b[range.bEnd - 1]) {
            --range.aEnd;
            --range.bEnd;
        }
        const int n = range.aEnd - range.aBegin;
        const int m = range.bEnd - range.bBegin;
        const auto split = n > 0 && m > 0 ? middlePoint(a.data() + range.aBegin, n, b.data() + range.bBegin,
                                                        m, forward, backward)
                                          : std::nullopt;
        if (!split) {
            std::fill(removed.begin() + range.aBegin, removed.begin() + range.aEnd, 1);
            std::fill(inserted.begin() + range.bBegin, inserted.begin() + range.bEnd, 1);
            continue;
        }
        const int x = range.aBegin + split->first;
        const int y = range.bBegin + split->second;
        pending.push_back({x, range.aEnd, y, range.bEnd});
        pending.push_back({range.aBegin, x, range.bBegin, y});
    }
}

// A shortest edit script between two sequences of ids below idCount, as removed positions of `a` and
// inserted positions of `b`.
std::pair<Flags, Flags> shortestEditScript(const std::vector<int>& a, const std::vector<int>& b,
                                           int idCount) {
    // An element missing from the other side can never be kept, so it is settled before the search. This
    // makes a full rewrite linear instead of quadratic and keeps every script just as short.
    Flags inA(idCount, 0);
    Flags inB(idCount, 0);
    for (int id : a) {
        inA[id] = 1;
    }
    for (int id : b) {
        inB[id] = 1;
    }
    Flags removed(a.size(), 0);
    Flags inserted(b.size(), 0);
    std::vector<int> sharedA, sharedAPositions, sharedB, sharedBPositions;
    for (int i = 0; i < int(a.size()); ++i) {
        if (inB[a[i]]) {
            sharedA.push_back(a[i]);
            sharedAPositions.push_back(i);
        } else {
            removed[i] = 1;
        }
    }
    for (int j = 0; j < int(b.size()); ++j) {
        if (inA[b[j]]) {
            sharedB.push_back(b[j]);
            sharedBPositions.push_back(j);
        } else {
            inserted[j] = 1;
        }
    }
    Flags sharedRemoved(sharedA.size(), 0);
    Flags sharedInserted(sharedB.size(), 0);
    markEdits(sharedA, sharedB, sharedRemoved, sharedInserted);
    for (size_t i = 0; i < sharedA.size(); ++i) {
        removed[sharedAPositions[i]] = sharedRemoved[i];
    }
    for (size_t j = 0; j < sharedB.size(); ++j) {
        inserted[sharedBPositions[j]] = sharedInserted[j];
    }
    return {std::move(removed), std::move(inserted)};
}

bool isWordToken(QStringView token) {
    return !isWhiteSpace(token.front().unicode());
}

// Cuts a line into maximal runs of whitespace and of other characters. Spends one unit of wordBudget per
// word token; returns false as soon as the budget is overdrawn.
bool tokenize(const QString& line, int& wordBudget, QList<QStringView>& tokens) {
    if (line.isEmpty()) {
        return true;
    }
    const auto closeRun = [&](qsizetype start, qsizetype end) {
        tokens.append(QStringView(line).mid(start, end - start));
        return !isWordToken(tokens.back()) || --wordBudget >= 0;
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype runStart = 0;
    bool runIsWhiteSpace = isWhiteSpace(line.front().unicode());
    for (qsizetype position = finder.toNextBoundary(); position < line.size();
         position = finder.toNextBoundary()) {
        // A character is whitespace when its first code point is.
        const bool whiteSpace = isWhiteSpace(line.at(position).unicode());
        if (whiteSpace != runIsWhiteSpace) {
            if (!closeRun(runStart, position)) {
                return false;
            }
            runStart = position;
            runIsWhiteSpace = whiteSpace;
        }
    }
    return closeRun(runStart, line.size());
}

QList<VersionDiff::Segment> segmentsOf(const QList<QStringView>& tokens, const Flags& changed) {
    QList<VersionDiff::Segment> segments;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const bool tokenChanged = changed[i] != 0;
        if (!segments.isEmpty() && segments.back().changed == tokenChanged) {
            segments.back().text += tokens[i];
        } else {
            segments.append({tokens[i].toString(), tokenChanged});
        }
    }
    return segments;
}

} // namespace

QString VersionDiff::Line::accessibilityText() const {
    switch (kind) {
    case Kind::Removed:
        return QStringLiteral("removed: ") + text;
    case Kind::Added:
        return QStringLiteral("added: ") + text;
    case Kind::Unchanged:
        break;
    }
    return text;
}

QStringList VersionDiff::splitLines(const QString& text) {
    // A line break code point always stands alone as a character except for CR LF, so scanning code units
    // gives the same pieces as walking grapheme clusters.
    QStringList pieces;
    qsizetype pieceStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (!UnicodeText::isLineBreak(unit)) {
            continue;
        }
        pieces.append(text.mid(pieceStart, i - pieceStart));
        if (unit == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            ++i;
        }
        pieceStart = i + 1;
    }
    pieces.append(text.mid(pieceStart));
    return pieces;
}

VersionDiff::VersionDiff(const QString& oldText, const QString& newText) {
    const QStringList oldLines = oldText.isEmpty() ? QStringList() : splitLines(oldText);
    const QStringList newLines = newText.isEmpty() ? QStringList() : splitLines(newText);

    QHash<QString, int> lineIds;
    std::vector<int> oldIds;
    std::vector<int> newIds;
    oldIds.reserve(oldLines.size());
    newIds.reserve(newLines.size());
    for (const QString& line : oldLines) {
        oldIds.push_back(canonicalId(lineIds, line));
    }
    for (const QString& line : newLines) {
        newIds.push_back(canonicalId(lineIds, line));
    }
    const auto [removedLines, insertedLines] = shortestEditScript(oldIds, newIds, int(lineIds.size()));

    const qsizetype oldCount = oldLines.size();
    const qsizetype newCount = newLines.size();
    const auto append = [this](const QString& text, Kind kind) {
        m_lines.append({int(m_lines.size()), text, kind, std::nullopt});
    };
    qsizetype oldPosition = 0;
    qsizetype newPosition = 0;
    while (true) {
        while (oldPosition < oldCount && removedLines[oldPosition]) {
            append(oldLines[oldPosition], Kind::Removed);
            ++m_removed;
            ++oldPosition;
        }
        if (newPosition == newCount) {
            break;
        }
        if (insertedLines[newPosition]) {
            append(newLines[newPosition], Kind::Added);
            ++m_added;
        } else {
            append(newLines[newPosition], Kind::Unchanged);
            ++oldPosition;
        }
        ++newPosition;
    }

    addWordSegments();
    m_beforeCount = int(UnicodeText::characterCount(oldText));
    m_afterCount = int(UnicodeText::characterCount(newText));
}

void VersionDiff::addWordSegments() {
    // Each run of removed lines pairs, line by line, with the run of added lines right after it.
    std::vector<std::pair<qsizetype, qsizetype>> pairs;
    for (qsizetype i = 0; i < m_lines.size();) {
        if (m_lines[i].kind != Kind::Removed) {
            ++i;
            continue;
        }
        qsizetype removedEnd = i;
        while (removedEnd < m_lines.size() && m_lines[removedEnd].kind == Kind::Removed) {
            ++removedEnd;
        }
        qsizetype addedEnd = removedEnd;
        while (addedEnd < m_lines.size() && m_lines[addedEnd].kind == Kind::Added) {
            ++addedEnd;
        }
        const qsizetype pairCount = std::min(removedEnd - i, addedEnd - removedEnd);
        for (qsizetype t = 0; t < pairCount; ++t) {
            pairs.emplace_back(i + t, removedEnd + t);
        }
        i = addedEnd;
    }

    std::vector<std::pair<QList<QStringView>, QList<QStringView>>> pairTokens(pairs.size());
    int wordBudget = wordTokenLimit;
    for (size_t p = 0; p < pairs.size(); ++p) {
        if (!tokenize(m_lines[pairs[p].first].text, wordBudget, pairTokens[p].first) ||
            !tokenize(m_lines[pairs[p].second].text, wordBudget, pairTokens[p].second)) {
            return;
        }
    }

    for (size_t p = 0; p < pairs.size(); ++p) {
        const auto& [oldTokens, newTokens] = pairTokens[p];
        QHash<QString, int> tokenIds;
        std::vector<int> oldIds;
        std::vector<int> newIds;
        for (QStringView token : oldTokens) {
            oldIds.push_back(canonicalId(tokenIds, token.toString()));
        }
        for (QStringView token : newTokens) {
            newIds.push_back(canonicalId(tokenIds, token.toString()));
        }
        const auto [removedTokens, insertedTokens] = shortestEditScript(oldIds, newIds, int(tokenIds.size()));
        bool sharesWord = false;
        for (qsizetype i = 0; i < oldTokens.size() && !sharesWord; ++i) {
            sharesWord = !removedTokens[i] && isWordToken(oldTokens[i]);
        }
        if (sharesWord) {
            m_lines[pairs[p].first].segments = segmentsOf(oldTokens, removedTokens);
            m_lines[pairs[p].second].segments = segmentsOf(newTokens, insertedTokens);
        }
    }
}

QString VersionDiff::summary() const {
    return QString::number(m_removed) +
           (m_removed == 1 ? QStringLiteral(" line") : QStringLiteral(" lines")) +
           QStringLiteral(" removed, ") + QString::number(m_added) + QStringLiteral(" added · ") +
           QString::number(m_beforeCount) + QStringLiteral(" → ") + QString::number(m_afterCount) +
           QStringLiteral(" characters");
}
