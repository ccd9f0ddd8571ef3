#pragma once

#include "library/LastUsedText.h"
#include "library/Snippet.h"
#include "library/UsageStore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The rows of the Statistics table: one per snippet (and per deleted snippet's usage record on request),
// with their filtering, search and ordering. Pure functions of their inputs.
class StatisticsReport {
public:
    struct Row {
        QString id;
        QString name;
        QString shortcut;
        bool deleted = false;
        qint64 week = 0;
        qint64 recent = 0;
        qint64 lifetime = 0;
        QString lastUsed;
        // The "Last used" column's sort key; the distant past when never used or unknown.
        double lastUsedDate = distantPast;

        bool operator==(const Row&) const = default;
    };

    enum class Filter { all, used, never };
    static constexpr std::array<Filter, 3> allFilters{Filter::all, Filter::used, Filter::never};
    static QString filterTitle(Filter filter);

    enum class Column { snippet, shortcut, week, recent, lifetime, lastUsed };
    static constexpr std::array<Column, 6> allColumns{Column::snippet, Column::shortcut, Column::week,
                                                      Column::recent,  Column::lifetime, Column::lastUsed};
    struct SortKey {
        Column column = Column::lifetime;
        bool reverse = true;
        bool operator==(const SortKey&) const = default;
    };
    static QString columnTitle(Column column);
    static int columnMinimumWidth(Column column);
    // The order a column sorts in when it is first chosen: names forward, counts and dates most first.
    static SortKey initialSort(Column column);
    // Most pasted first.
    static QList<SortKey> defaultSort() { return {SortKey{Column::lifetime, true}}; }

    static constexpr double distantPast = -63114076800.0;

    static QList<Row> rows(const QList<Snippet>& snippets, const UsageStore& usage, double now,
                           bool includeDeleted);
    static std::optional<Row> row(const QString& id, const QHash<QString, const Snippet*>& snippets,
                                  bool includeDeleted, const UsageStore& usage, double now);
    // Kept by filter and search (trimmed; name or shortcut contains it, ignoring case and accents), then
    // ordered by the sort keys in turn and finally by id, so the order is total.
    static QList<Row> filtered(const QList<Row>& rows, const QString& search, Filter filter,
                               const QList<SortKey>& sort);
    // Negative, zero or positive as `a` goes before, with or after `b` under `sort`.
    static int compare(const Row& a, const Row& b, const QList<SortKey>& sort);

    struct Tile {
        QString title;
        qint64 value = 0;
        QString subtitle;
        QString accessibleLabel;
        QString identifier() const { return QStringLiteral("statistics.tile.") + title; }
    };
    // The five tiles; `current` are the rows of the library's own snippets.
    static QList<Tile> tiles(const UsageStore& usage, const QList<Row>& current, double now);

private:
    // What every row shares at one moment: the last 7 and the last 30 days, and the last-use texts.
    struct RowMoment {
        RowMoment(const UsageStore& usage, double now);
        // Written once for every snippet that has it.
        const QString& shortcutText(qint64 keyCode, qint64 modifiers) const;

        QList<UsageStore::DayWindow> weekAndRecent;
        LastUsedText lastUsed;
        mutable QHash<QPair<qint64, qint64>, QString> shortcuts;
    };
    static std::optional<Row> row(const QString& id, const QHash<QString, const Snippet*>& snippets,
                                  bool includeDeleted, const UsageStore& usage, const RowMoment& moment);
};
