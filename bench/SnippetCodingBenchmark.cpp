/*
 * Times turning a library of 10,000 snippets into JSON and reading it back. Both benchmarks share
 * one library, built on first use and kept for the whole process, and both fetch it before their
 * loops start, so building it is not measured. Decoding works from JSON encoded once beforehand,
 * encoding from the snippets themselves. Each iteration drops its result while the clock is
 * stopped, so the figures cover the conversion and not the freeing.
 */
#include "library/SnippetJSON.h"

#include <benchmark/benchmark.h>

namespace {

// A library of 10,000 snippets, about 5 MB: texts of one or two paragraphs, some non-ASCII,
// shortcuts on a third of them and extra members of several kinds on every snippet.
QList<Snippet> makeLibrary() {
    QList<Snippet> library;
    library.reserve(10'000);
    const QString paragraph = QString::fromUtf8(
        "Dear customer,\nthank you for your message. We will get back to you within two working days. "
        "Kind regards, Zoë — \"Support\"\t(déjà vu) ");
    for (int i = 0; i < 10'000; ++i) {
        Snippet snippet = Snippet::makeNew();
        snippet.label = QStringLiteral("Snippet number %1").arg(i);
        snippet.text = paragraph.repeated(1 + i % 2);
        // Every third index from 0 to 9,999 gets a shortcut, 3,334 in all. Key codes repeat after
        // 50 indexes: snippet 51 gets key code 1.
        if (i % 3 == 0) {
            snippet.keyCode = i % 50;
            snippet.modifiers = 0x100;
        }
        snippet.extraFields = {
            {"windows",
             SnippetJSONValue::fromObject(
                 {{"key", SnippetJSONValue::fromString("V")},
                  {"modifiers", SnippetJSONValue::fromArray({SnippetJSONValue::fromString("Ctrl"),
                                                             SnippetJSONValue::fromString("Alt")})}})},
            {"rating", SnippetJSONValue::fromNumber(*Decimal::fromLiteral("4.50"))},
            {"serial",
             SnippetJSONValue::fromFloatingPoint(1e300, "1234567890123456789012345678901234567890")},
            {"tags", SnippetJSONValue::fromArray(
                         {SnippetJSONValue::fromString("mail"), SnippetJSONValue::fromString("work"),
                          SnippetJSONValue::fromBool(true), SnippetJSONValue::null()})},
            {"notes", SnippetJSONValue::fromString(paragraph.left(60))},
        };
        library.append(std::move(snippet));
    }
    return library;
}

const QList<Snippet>& library() {
    static const QList<Snippet> snippets = makeLibrary();
    return snippets;
}

void decodeLibrary(benchmark::State& state) {
    const QByteArray json = SnippetJSON::encodeArray(library(), true);
    for (auto _ : state) {
        QString error;
        std::optional<QList<Snippet>> snippets = SnippetJSON::decodeArray(json, &error);
        // The count must follow the one in makeLibrary, or every run is reported as failed.
        if (!snippets || snippets->size() != 10'000)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(snippets);
        // Freeing the decoded library is not part of decoding it.
        state.PauseTiming();
        snippets.reset();
        state.ResumeTiming();
    }
    // The input is the same in each iteration, so its size times the iterations gives the
    // throughput.
    state.SetBytesProcessed(state.iterations() * json.size());
    state.counters["megabytes"] = json.size() / 1e6;
}
BENCHMARK(decodeLibrary)->Unit(benchmark::kMillisecond);

void encodeLibrary(benchmark::State& state) {
    const QList<Snippet>& snippets = library();
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray json = SnippetJSON::encodeArray(snippets, true);
        size = json.size();
        benchmark::DoNotOptimize(json);
        state.PauseTiming();
        // Replacing the bytes here, with the clock stopped, leaves the destructor at the end of
        // the loop body nothing to free in timed code.
        json = QByteArray();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(encodeLibrary)->Unit(benchmark::kMillisecond);

} // namespace
