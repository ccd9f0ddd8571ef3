#include "library/VersionDiff.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int lineCount = 5000;

// Lines of eight words; now and then a blank line or a short line that recurs all over the text, as
// closing braces and list markers do.
class TextMaker {
public:
    explicit TextMaker(unsigned seed) : m_random(seed) {}

    QString line() {
        switch (m_random() % 8) {
        case 0:
            return QString();
        case 1:
            return u"recurring line %1"_s.arg(m_random() % 10);
        default:
            break;
        }
        QStringList words;
        for (int w = 0; w < 8; ++w) {
            words.append(word());
        }
        return words.join(u' ');
    }

    QString word() { return u"w%1"_s.arg(m_random() % 2000); }
    unsigned roll(unsigned sides) { return m_random() % sides; }

private:
    std::mt19937 m_random;
};

QStringList originalLines() {
    TextMaker maker(1);
    QStringList lines;
    for (int i = 0; i < lineCount; ++i) {
        lines.append(maker.line());
    }
    return lines;
}

// About one line in twenty gets a word changed, and a few in a hundred are deleted or inserted.
QString editedText(const QStringList& lines) {
    TextMaker maker(2);
    QStringList edited;
    for (const QString& line : lines) {
        const unsigned roll = maker.roll(100);
        if (roll < 2) {
            continue;
        }
        if (roll < 4) {
            edited.append(maker.line());
        }
        if (roll < 9 && !line.isEmpty()) {
            QStringList words = line.split(u' ');
            words[maker.roll(unsigned(words.size()))] = maker.word();
            edited.append(words.join(u' '));
        } else {
            edited.append(line);
        }
    }
    return edited.join(u'\n');
}

// Every line written anew; only blank and recurring lines, at other places, are shared.
QString rewrittenText() {
    TextMaker maker(3);
    QStringList lines;
    for (int i = 0; i < lineCount; ++i) {
        lines.append(maker.line());
    }
    return lines.join(u'\n');
}

void reportShape(benchmark::State& state, const VersionDiff& diff) {
    state.counters["removed"] = diff.removed();
    state.counters["added"] = diff.added();
    int withSegments = 0;
    for (const VersionDiff::Line& line : diff.lines()) {
        withSegments += line.segments ? 1 : 0;
    }
    state.counters["lines_with_segments"] = withSegments;
}

void BM_VersionDiffMixedEdits(benchmark::State& state) {
    const QStringList lines = originalLines();
    const QString oldText = lines.join(u'\n');
    const QString newText = editedText(lines);
    for (auto _ : state) {
        VersionDiff diff(oldText, newText);
        benchmark::DoNotOptimize(diff);
    }
    reportShape(state, VersionDiff(oldText, newText));
}
BENCHMARK(BM_VersionDiffMixedEdits)->Unit(benchmark::kMillisecond);

void BM_VersionDiffFullRewrite(benchmark::State& state) {
    const QString oldText = originalLines().join(u'\n');
    const QString newText = rewrittenText();
    for (auto _ : state) {
        VersionDiff diff(oldText, newText);
        benchmark::DoNotOptimize(diff);
    }
    reportShape(state, VersionDiff(oldText, newText));
}
BENCHMARK(BM_VersionDiffFullRewrite)->Unit(benchmark::kMillisecond);

} // namespace
