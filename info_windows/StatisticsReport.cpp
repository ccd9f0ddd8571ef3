/*
 * Turns the library's snippets and the usage store into table rows, then narrows and orders those
 * rows, and computes the summary tiles. rows gathers the ids and builds one RowMoment, which the
 * private row overload uses for each of them, so day windows and shortcut texts are not worked out
 * again per row. filtered takes finished rows and returns copies, so a new search or sort order
 * needs no new look at the usage data. Counts and dates stay numeric beside their display texts,
 * because sorting and filtering rely on the numbers.
 */
#include "info_windows/StatisticsReport.h"

#include "info_windows/StatisticsSearch.h"

#include <QCollator>
#include <algorithm>
#include <vector>

namespace {
const QString untitled = QStringLiteral("Untitled snippet");

// Names sort as people read them: without regard to case, and numbers by their value.
const QCollator& nameCollator() {
    // Built on first use and then shared, as one sort makes many comparisons. Numeric mode puts
    // "Reply 2" before "Reply 10".
    static const QCollator collator = [] {
        QCollator made;
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return collator;
}

// Compares instead of subtracting, so large counts cannot overflow and dates keep their fractions.
template <typename Value> int threeWay(const Value& a, const Value& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Gives the ascending order only; compare applies the reversal. Shortcuts are compared by their
// display text, so "None" sorts among them as a word.
int compareColumn(const StatisticsReport::Row& a, const StatisticsReport::Row& b,
                  StatisticsReport::Column column) {
    using Column = StatisticsReport::Column;
    switch (column) {
    case Column::snippet:
        return nameCollator().compare(a.name, b.name);
    case Column::shortcut:
        return nameCollator().compare(a.shortcut, b.shortcut);
    case Column::week:
        return threeWay(a.week, b.week);
    case Column::recent:
        return threeWay(a.recent, b.recent);
    case Column::lifetime:
        return threeWay(a.lifetime, b.lifetime);
    case Column::lastUsed:
        return threeWay(a.lastUsedDate, b.lastUsedDate);
    }
    return 0;
}
} // namespace

// The order of the two windows matters: row reads the 7 day count at position 0 and the 30 day
// count at position 1.
StatisticsReport::RowMoment::RowMoment(const UsageStore& usage, double now)
    : weekAndRecent{usage.dayWindow(7, now), usage.dayWindow(30, now)},
      lastUsed(usage.timeZone(), UsageStore::dayOf(now, usage.timeZone())) {}

// Looks the text up by key code and modifiers and formats it only on a miss. The reference points
// into the hash and may dangle after the next insertion, so callers copy it at once, as row does.
const QString& StatisticsReport::RowMoment::shortcutText(qint64 keyCode, qint64 modifiers) const {
    auto text = shortcuts.find({keyCode, modifiers});
    if (text == shortcuts.end())
        text = shortcuts.insert({keyCode, modifiers}, Snippet::shortcutDisplayString(keyCode, modifiers));
    return *text;
}

QString StatisticsReport::filterTitle(Filter filter) {
    switch (filter) {
    case Filter::all:
        return QStringLiteral("All");
    case Filter::used:
        return QStringLiteral("Used");
    case Filter::never:
        return QStringLiteral("Never used");
    }
    return {};
}

QString StatisticsReport::columnTitle(Column column) {
    switch (column) {
    case Column::snippet:
        return QStringLiteral("Snippet");
    case Column::shortcut:
        return QStringLiteral("Shortcut");
    case Column::week:
        return QStringLiteral("7 days");
    case Column::recent:
        return QStringLiteral("30 days");
    case Column::lifetime:
        return QStringLiteral("Lifetime");
    case Column::lastUsed:
        return QStringLiteral("Last used");
    }
    return {};
}

int StatisticsReport::columnMinimumWidth(Column column) {
    switch (column) {
    case Column::snippet:
        return 160;
    case Column::shortcut:
        return 80;
    case Column::week:
        return 55;
    case Column::recent:
        return 60;
    case Column::lifetime:
        return 65;
    case Column::lastUsed:
        return 100;
    }
    return 0;
}

// True means descending: the week column starts with its highest count, the snippet column with
// the start of the alphabet.
StatisticsReport::SortKey StatisticsReport::initialSort(Column column) {
    return {column, column != Column::snippet && column != Column::shortcut};
}

QList<StatisticsReport::Row> StatisticsReport::rows(const QList<Snippet>& snippets, const UsageStore& usage,
                                                    double now, bool includeDeleted) {
    // Keyed by the form of the id that usage records use, so that both sides match. The pointers
    // refer to the caller's list and are good only during this call; ids keeps the library order,
    // which a hash would lose.
    QHash<QString, const Snippet*> byID;
    byID.reserve(snippets.size());
    QList<QString> ids;
    for (const Snippet& snippet : snippets) {
        const QString key = UsageStore::recordKey(snippet.id);
        // A repeated id keeps the first snippet in library order.
        if (!byID.contains(key)) {
            byID.insert(key, &snippet);
            ids.append(key);
        }
    }
    if (includeDeleted) {
        // A usage record whose key matches no snippet belongs to a deleted one. These follow the
        // library's own ids.
        for (auto entry = usage.data().snippets.cbegin(); entry != usage.data().snippets.cend(); ++entry) {
            if (!byID.contains(entry.key()))
                ids.append(entry.key());
        }
    }
    // The day windows and the last-use texts are the same for every row.
    const RowMoment moment(usage, now);
    QList<Row> result;
    result.reserve(ids.size());
    for (const QString& id : ids) {
        if (std::optional<Row> made = row(id, byID, includeDeleted, usage, moment))
            result.append(std::move(*made));
    }
    return result;
}

// For a single row: it builds the shared values just for this call. The id must already be a
// record key, as both the hash and the usage records are searched with it.
std::optional<StatisticsReport::Row> StatisticsReport::row(const QString& id,
                                                           const QHash<QString, const Snippet*>& snippets,
                                                           bool includeDeleted, const UsageStore& usage,
                                                           double now) {
    return row(id, snippets, includeDeleted, usage, RowMoment(usage, now));
}

std::optional<StatisticsReport::Row> StatisticsReport::row(const QString& id,
                                                           const QHash<QString, const Snippet*>& snippets,
                                                           bool includeDeleted, const UsageStore& usage,
                                                           const RowMoment& moment) {
    const Snippet* snippet = snippets.value(id, nullptr);
    if (!snippet && !includeDeleted)
        return std::nullopt;
    // Stands in when the id has no usage record, so the code below needs no null checks. It is
    // declared out here because record may point to it until the function returns.
    UsageStore::Record fresh;
    const UsageStore::Record* record = usage.data().snippets.find(id);
    if (!record) {
        fresh.name = snippet ? snippet->displayLabel() : untitled;
        record = &fresh;
    }

    Row made;
    made.id = id;
    made.deleted = snippet == nullptr;
    // A living snippet shows its present label, even if its usage record holds an older name; a
    // deleted one has only the recorded name.
    made.name = snippet ? snippet->displayLabel() : record->name;
    // The tests ask whether a value is present, not whether it is zero, so a key code of 0 counts
    // as set. A key code without modifiers reads "No shortcut", unlike the "None" of a snippet
    // with no key code.
    if (!snippet || !snippet->keyCode)
        made.shortcut = QStringLiteral("None");
    else if (!snippet->modifiers)
        made.shortcut = QStringLiteral("No shortcut");
    else
        made.shortcut = moment.shortcutText(*snippet->keyCode, *snippet->modifiers);
    const QVarLengthArray<qint64, 4> uses = UsageStore::usesInEach(*record, moment.weekAndRecent);
    made.week = uses[0];
    made.recent = uses[1];
    made.lifetime = record->lifetimeCount;
    // The lifetime count decides, whatever date the record holds. A used snippet without a date
    // also sorts at the distant past, so descending order puts both kinds last.
    if (made.lifetime == 0) {
        made.lastUsed = QStringLiteral("Never used");
        made.lastUsedDate = distantPast;
    } else {
        made.lastUsed = moment.lastUsed.of(*record).value_or(QStringLiteral("unknown"));
        made.lastUsedDate = record->lastUsedAt.value_or(distantPast);
    }
    return made;
}

// The first key that tells the rows apart decides. With lifetime reversed, counts 9 and 4 compare
// as 1, which turns into -1, so the 9 goes first. The final comparison by id is not reversed.
int StatisticsReport::compare(const Row& a, const Row& b, const QList<SortKey>& sort) {
    for (const SortKey& key : sort) {
        const int order = compareColumn(a, b, key.column);
        if (order != 0)
            return key.reverse ? -order : order;
    }
    // One comparison of the texts, not two.
    return QString::compare(a.id, b.id);
}

QList<StatisticsReport::Row> StatisticsReport::filtered(const QList<Row>& rows, const QString& search,
                                                        Filter filter, const QList<SortKey>& sort) {
    // Folded once here rather than for each row; contains folds only the row's text. A search of
    // nothing but spaces becomes empty and keeps every row the filter lets through.
    const QString query = StatisticsSearch::folded(search.trimmed());
    // Sorted by reference: moving whole rows about cost more than comparing them.
    std::vector<const Row*> kept;
    kept.reserve(size_t(rows.size()));
    for (const Row& row : rows) {
        if ((filter == Filter::used && row.lifetime == 0) || (filter == Filter::never && row.lifetime != 0))
            continue;
        if (!query.isEmpty() && !StatisticsSearch::contains(row.name, query) &&
            !StatisticsSearch::contains(row.shortcut, query))
            continue;
        kept.push_back(&row);
    }
    // The pointers lead into the caller's rows, which must stay unchanged until the copies below
    // are made.
    std::stable_sort(kept.begin(), kept.end(),
                     [&sort](const Row* a, const Row* b) { return compare(*a, *b, sort) < 0; });
    QList<Row> sorted;
    sorted.reserve(qsizetype(kept.size()));
    for (const Row* row : kept)
        sorted.append(*row);
    return sorted;
}

QList<StatisticsReport::Tile> StatisticsReport::tiles(const UsageStore& usage, const QList<Row>& current,
                                                      double now) {
    QList<Tile> tiles;
    const QStringList titles{QStringLiteral("Last day"), QStringLiteral("Last 7 days"),
                             QStringLiteral("Last 30 days")};
    // The periods must stand in the same order as the titles, since the loop pairs them by index.
    const QList<UsageStore::Totals> periods = usage.totalsInLastDays({1, 7, 30}, now);
    for (qsizetype index = 0; index < titles.size(); ++index) {
        const UsageStore::Totals& totals = periods[index];
        const QString subtitle = UsageStore::totalsText(totals.pastes, totals.snippets);
        tiles.append({titles[index], totals.pastes, subtitle,
                      titles[index] + QStringLiteral(", ") + subtitle + QStringLiteral(".")});
    }
    // Read from the store's own total rather than summed over rows, so it does not depend on which
    // rows the caller passes. A total of 1 reads "paste", and 0 reads "pastes".
    const qint64 total = usage.data().lifetimeTotal;
    const QString lifetimeSubtitle = (total == 1 ? QStringLiteral("paste") : QStringLiteral("pastes")) +
                                     QStringLiteral(" · never goes down");
    tiles.append({QStringLiteral("Lifetime"), total, lifetimeSubtitle,
                  QStringLiteral("Lifetime, ") + UsageStore::formatCount(total) + QStringLiteral(" ") +
                      lifetimeSubtitle + QStringLiteral(".")});
    // With 3 unused rows among 40 this gives "3 of 40 in your library". Rows of deleted snippets
    // in current would distort both numbers.
    const qint64 never =
        std::count_if(current.begin(), current.end(), [](const Row& row) { return row.lifetime == 0; });
    const QString neverSubtitle = UsageStore::formatCount(never) + QStringLiteral(" of ") +
                                  UsageStore::formatCount(current.size()) +
                                  QStringLiteral(" in your library");
    tiles.append({QStringLiteral("Never used"), never, neverSubtitle,
                  QStringLiteral("Never used, ") + neverSubtitle + QStringLiteral(".")});
    return tiles;
}
