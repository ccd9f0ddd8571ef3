#pragma once

#include "info_windows/StatisticsReport.h"
#include "platform/ScheduledTask.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class FittingLabel;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class QVBoxLayout;
class Scheduler;
class SnippetStore;
class StatisticsTableModel;
class UsageStore;

// The Statistics pane: five tiles and a searchable, filterable, sortable table of how often each snippet is
// pasted. It refreshes every minute, so day-based counts stay current, and prunes old usage when the day
// changes while it is shown.
class StatisticsView : public QWidget {
    Q_OBJECT
public:
    static constexpr double refreshInterval = 60.0;

    StatisticsView(SnippetStore& store, UsageStore& usage, Scheduler& scheduler, const QString& search = {},
                   QWidget* parent = nullptr);
    ~StatisticsView() override;

    const QList<StatisticsReport::Row>& visibleRows() const;
    const QList<StatisticsReport::Tile>& tiles() const { return m_tiles; }
    const QList<StatisticsReport::SortKey>& sort() const { return m_sort; }

    void setSearch(const QString& search);
    void setFilter(StatisticsReport::Filter filter);
    void setIncludeDeleted(bool include);
    // A click on a column's header: the column sorts first, in its initial order, or turns around when it
    // already sorts first.
    void sortByColumn(StatisticsReport::Column column);

    // Drops old day counts and long-deleted records; run once when the day changes while the pane is shown.
    std::function<void()> pruneUsage;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildTiles(QVBoxLayout* column);
    void refresh();
    void refilter();
    void scheduleRefresh();
    void updateSortIndicator();

    SnippetStore& m_store;
    UsageStore& m_usage;
    Scheduler& m_scheduler;
    QString m_search;
    StatisticsReport::Filter m_filter = StatisticsReport::Filter::all;
    bool m_includeDeleted = false;
    QList<StatisticsReport::SortKey> m_sort = StatisticsReport::defaultSort();

    QList<StatisticsReport::Row> m_allRows;
    QList<StatisticsReport::Tile> m_tiles;
    QString m_dayKey;
    QByteArray m_zoneID;
    ScheduledTask m_refreshTask;

    QList<FittingLabel*> m_tileValues;
    QList<FittingLabel*> m_tileSubtitles;
    QList<QWidget*> m_tileWidgets;
    QLineEdit* m_searchField = nullptr;
    QButtonGroup* m_filterGroup = nullptr;
    QCheckBox* m_includeDeletedBox = nullptr;
    QLabel* m_countLine = nullptr;
    QTableView* m_table = nullptr;
    StatisticsTableModel* m_model = nullptr;
    QLabel* m_noMatches = nullptr;
    QLabel* m_noPastes = nullptr;
    QWidget* m_saveErrorBanner = nullptr;
    QLabel* m_saveError = nullptr;
};
