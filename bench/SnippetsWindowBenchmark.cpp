/*
 * Measures what the Snippets window's model does for single user actions: searching, selecting,
 * typing into a text or a name, and saving a version. All benchmarks share one window, built on
 * first use over a library with a full year of usage records. The search and selection benchmarks
 * therefore put back what they changed, while edits and saved versions stay and carry over into
 * later runs. The calls go to the model directly, without key events.
 */
#include "bench/BenchmarkLibrary.h"
#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/UsageFileFormat.h"
#include "tests/support/TestSnippetsWindow.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int historyDays = 365;
// 2026-12-14 12:00 UTC.
constexpr double today = 818942400.0;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

// The benchmark library, each snippet pasted on every day of the past year, with the Snippets window's model
// over it. The clock never moves, so no save runs.
struct SnippetsWindow {
    SnippetsWindow() : scheduler(today) {
        const QList<Snippet> snippets = benchmarkLibrary();
        writeFile(folder.filePath("snippets.json"), SnippetJSON::encodeArray(snippets, false));
        UsageStore::File usage;
        // The range includes today: 364 days back from 2026-12-14 is 2025-12-15, and the loop
        // below ends on 2026-12-14 itself.
        const QDate first = QDate(2026, 12, 14).addDays(-historyDays + 1);
        for (const Snippet& snippet : snippets) {
            UsageStore::Record record;
            record.name = snippet.displayLabel();
            for (int day = 0; day < historyDays; ++day)
                record.days.insert(UsageFileFormat::dayKey(first.addDays(day)), 2);
            // Must agree with the days filled in above: 2 pastes on each of 365 days make 730.
            record.lifetimeCount = 2 * historyDays;
            // One hour before the scheduler's fixed time, so the last use falls on the final day
            // of the records.
            record.lastUsedAt = today - 3600;
            usage.lifetimeTotal += record.lifetimeCount;
            usage.snippets.insert(UsageStore::recordKey(snippet.id), std::move(record));
        }
        writeFile(folder.filePath("usage.json"), UsageFileFormat::encode(usage));
        // The store is made here and not in its member initializer because both files have to be
        // in the folder before it opens.
        store = std::make_unique<SnippetStore>(folder.filePath("snippets.json"), scheduler, board, files);
        store->usage().sync(store->snippets());
        window =
            std::make_unique<TestSnippetsWindow>(*store, scheduler, board, folder.filePath("defaults.ini"));
        edited = store->snippets().at(5'000);
        window->model.list().setSelectedID(edited.id);
    }
    SnippetsWindowModel& model() { return window->model; }
    // The snippet as the editor shows it.
    Snippet shown() {
        // The copy taken at setup goes stale once a benchmark edits the snippet, so it serves only
        // as a fallback. The name and other fields come from the library, and the text from the
        // draft if there is one, since typed text is held there first. The search walks the whole
        // list, which is why callers stop the clock around it.
        Snippet snippet = edited;
        for (const Snippet& candidate : store->snippets()) {
            if (candidate.id == edited.id)
                snippet = candidate;
        }
        snippet.text = store->drafts().draft(edited.id).value_or(snippet.text);
        return snippet;
    }

    FileOperations files;
    QTemporaryDir folder;
    ManualScheduler scheduler;
    StatusCenter board{[] { return true; }};
    // The window is built on the store, so it is declared after it and destroyed before it.
    std::unique_ptr<SnippetStore> store;
    std::unique_ptr<TestSnippetsWindow> window;
    Snippet edited;
};

SnippetsWindow& snippetsWindow() {
    // Built once because writing 10,000 snippets with 365 days of usage each is slow. Whatever a
    // benchmark leaves behind is what the next one starts with.
    static SnippetsWindow window;
    return window;
}

// One keystroke into the search field.
void searchKeystroke(benchmark::State& state) {
    SnippetsWindow& window = snippetsWindow();
    // Odd turns search for "snip" and even ones for "snipp", so each call changes the search text
    // by one character, as typing and deleting would.
    int turn = 0;
    for (auto _ : state)
        window.model().list().setSearchText((++turn % 2) ? QStringLiteral("snip") : QStringLiteral("snipp"));
    window.model().list().setSearchText(QString());
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMicrosecond);

// The same in alphabetical order, where every run sorts the rows.
void searchKeystrokeAlphabetical(benchmark::State& state) {
    SnippetsWindow& window = snippetsWindow();
    window.model().list().setSortOrder(SnippetListState::SortOrder::alphabetical);
    int turn = 0;
    for (auto _ : state)
        window.model().list().setSearchText((++turn % 2) ? QStringLiteral("snip") : QStringLiteral("snipp"));
    window.model().list().setSearchText(QString());
    // The order is restored because the window is shared; otherwise later benchmarks would run on
    // an alphabetical list.
    window.model().list().setSortOrder(SnippetListState::SortOrder::created);
}
BENCHMARK(searchKeystrokeAlphabetical)->Unit(benchmark::kMicrosecond);

void selectionChange(benchmark::State& state) {
    SnippetsWindow& window = snippetsWindow();
    const QUuid other = window.store->snippets().at(10).id;
    int turn = 0;
    for (auto _ : state)
        window.model().list().setSelectedID((++turn % 2) ? other : window.edited.id);
    // An odd number of iterations ends on the other snippet, and the benchmarks below edit the one
    // selected at setup.
    window.model().list().setSelectedID(window.edited.id);
}
BENCHMARK(selectionChange)->Unit(benchmark::kMicrosecond);

// One keystroke into the selected snippet's text: the draft changes.
void textKeystroke(benchmark::State& state) {
    SnippetsWindow& window = snippetsWindow();
    for (auto _ : state) {
        state.PauseTiming();
        // Starts from the current text, so each iteration makes it one character longer and no
        // edit repeats the last.
        Snippet typed = window.shown();
        typed.text += QLatin1Char('x');
        state.ResumeTiming();
        window.model().applyEdit(typed);
    }
}
BENCHMARK(textKeystroke)->Unit(benchmark::kMicrosecond);

// One keystroke into the selected snippet's name: the library changes.
void nameKeystroke(benchmark::State& state) {
    SnippetsWindow& window = snippetsWindow();
    for (auto _ : state) {
        state.PauseTiming();
        // The snippet carries its current draft text along, so the name is the only thing this
        // edit changes.
        Snippet typed = window.shown();
        typed.label += QLatin1Char('x');
        state.ResumeTiming();
        window.model().applyEdit(typed);
    }
}
BENCHMARK(nameKeystroke)->Unit(benchmark::kMicrosecond);

void saveVersion(benchmark::State& state) {
    SnippetsWindow& window = snippetsWindow();
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Keeps the undo history from growing with the number of iterations.
        window.window->undoManager.removeAllActions();
        Snippet typed = window.shown();
        // The number rises with each iteration, so within a run the text to be saved differs from
        // the version saved before it. Only the saving is timed, not the edit.
        typed.text = QStringLiteral("version %1").arg(++turn);
        window.model().applyEdit(typed);
        state.ResumeTiming();
        window.model().versionActions().saveVersion();
    }
}
BENCHMARK(saveVersion)->Unit(benchmark::kMicrosecond);

} // namespace
