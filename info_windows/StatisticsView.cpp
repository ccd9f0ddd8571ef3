/*
 * Builds the pane's widgets once, then keeps them filled in two stages. refresh() rereads both
 * stores, rebuilds the tiles and the full row list in m_allRows, and ends in refilter(), which
 * narrows and sorts that list into the table model. Search, filter and sort changes need only the
 * second stage; store signals, the deleted-snippets box and a change of day or zone go through the
 * first. m_sort must hold at least one key, because its first one is read without a check.
 */
#include "info_windows/StatisticsView.h"

#include "controls/BrandFooter.h"
#include "controls/BrandMarker.h"
#include "info_windows/FittingLabel.h"
#include "info_windows/InfoStyle.h"
#include "info_windows/SortableHeaderView.h"
#include "info_windows/StatisticsCellDelegate.h"
#include "info_windows/StatisticsTableModel.h"
#include "library/SnippetStore.h"
#include "library/UsageStore.h"
#include "platform/Scheduler.h"
#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/DesktopStyle.h"
#include "platform/ui/SearchClearButton.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QLabel* captionText(const QString& text, QWidget* parent) {
    QLabel* label = InfoStyle::secondaryText(text, parent);
    InfoStyle::setPointSize(label, 8.5);
    return label;
}
} // namespace

// The first refresh() comes at the end because it writes to widgets made all through the
// constructor. The default pruneUsage refers to the store itself, and the view keeps references,
// so both stores and the scheduler must outlive it.
StatisticsView::StatisticsView(SnippetStore& store, UsageStore& usage, Scheduler& scheduler,
                               const QString& search, QWidget* parent)
    : QWidget(parent), pruneUsage([&usage] { usage.prune(); }), m_store(store), m_usage(usage),
      m_scheduler(scheduler), m_search(search) {
    setObjectName(QStringLiteral("statistics"));
    InfoStyle::setPointSize(this, 10);
    // The outer layout has no margins, so the footer added to it reaches the pane's edges, while
    // everything in the inner column is inset by 22.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(18);
    outer->addLayout(column, 1);

    // Header.
    auto* header = new QWidget(this);
    BrandMarker::attach(header, QStringLiteral("statistics.brand"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(12);
    auto* icon = new QLabel(header);
    icon->setFixedSize(40, 40);
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(40, 40)));
    icon->setScaledContents(true);
    AccessibleContainer::hide(icon);
    headerLayout->addWidget(icon);
    auto* names = new QVBoxLayout;
    QLabel* product = InfoStyle::text(QStringLiteral("Keyquill"), header);
    product->setWordWrap(false);
    InfoStyle::setPointSize(product, 10, QFont::DemiBold);
    names->addWidget(product);
    QLabel* tagline = InfoStyle::secondaryText(QStringLiteral("Frequent typing made easy."), header);
    tagline->setWordWrap(false);
    names->addWidget(tagline);
    headerLayout->addLayout(names);
    headerLayout->addStretch(1);
    column->addWidget(header);

    buildTiles(column);

    // The starting text goes in before textChanged is connected, so it doesn't run setSearch();
    // the refresh() at the end of the constructor applies m_search.
    m_searchField = new QLineEdit(m_search, this);
    m_searchField->setPlaceholderText(QStringLiteral("Search snippets or shortcuts"));
    m_searchField->setAccessibleName(QStringLiteral("Search snippets or shortcuts"));
    SearchClearButton::enable(*m_searchField);
    connect(m_searchField, &QLineEdit::textChanged, this, &StatisticsView::setSearch);
    column->addWidget(m_searchField);

    auto* controls = new QHBoxLayout;
    auto* segments = new QWidget(this);
    segments->setAccessibleName(QStringLiteral("Usage"));
    segments->setMaximumWidth(300);
    auto* segmentLayout = new QHBoxLayout(segments);
    segmentLayout->setContentsMargins(0, 0, 0, 0);
    segmentLayout->setSpacing(0);
    m_filterGroup = new QButtonGroup(this);
    for (StatisticsReport::Filter filter : StatisticsReport::allFilters) {
        auto* segment = new QPushButton(StatisticsReport::filterTitle(filter), segments);
        segment->setCheckable(true);
        segment->setChecked(filter == m_filter);
        DesktopStyle::makeSegment(*segment);
        // The filter's enum value is the button's id, which lets idClicked be cast straight back
        // to a filter.
        m_filterGroup->addButton(segment, static_cast<int>(filter));
        segmentLayout->addWidget(segment);
    }
    connect(m_filterGroup, &QButtonGroup::idClicked, this,
            [this](int id) { setFilter(static_cast<StatisticsReport::Filter>(id)); });
    controls->addWidget(segments);
    m_includeDeletedBox = new QCheckBox(QStringLiteral("Include deleted snippets"), this);
    connect(m_includeDeletedBox, &QCheckBox::toggled, this, &StatisticsView::setIncludeDeleted);
    controls->addWidget(m_includeDeletedBox);
    controls->addStretch(1);
    m_countLine = captionText({}, this);
    m_countLine->setWordWrap(false);
    controls->addWidget(m_countLine);
    column->addLayout(controls);

    m_model = new StatisticsTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("statistics.table"));
    m_table->setModel(m_model);
    // A view doesn't take ownership of its delegate; the table as parent is what deletes it.
    m_table->setItemDelegate(new StatisticsCellDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Sorted from the keyboard too; Tab leaves the table rather than walking its cells.
    m_table->setHorizontalHeader(new SortableHeaderView(m_table));
    m_table->setTabKeyNavigation(false);
    // Fetched only after the header is replaced, or these settings would land on the discarded
    // one.
    QHeaderView* columns = m_table->horizontalHeader();
    columns->setSectionsClickable(true);
    // The indicator is only drawn. The table's own sorting is not switched on here; the rows
    // arrive already sorted from StatisticsReport::filtered().
    columns->setSortIndicatorShown(true);
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    // Must follow the call for all sections, which would overwrite it, and needs the model to be
    // set already, so that section 0 exists.
    columns->setSectionResizeMode(0, QHeaderView::Stretch);
    columns->setMinimumSectionSize(55);
    // The first column is left out because it stretches over whatever width the others leave.
    for (StatisticsReport::Column kind : StatisticsReport::allColumns) {
        const int section = static_cast<int>(kind);
        if (section != 0)
            columns->resizeSection(section, StatisticsReport::columnMinimumWidth(kind) + 20);
    }
    // A section number is used as an index into allColumns, while the loop above turns a column's
    // enum value into a section. The two agree only while allColumns lists the columns in enum
    // order, starting at 0.
    connect(columns, &QHeaderView::sectionClicked, this, [this](int section) {
        sortByColumn(StatisticsReport::allColumns[static_cast<size_t>(section)]);
    });
    column->addWidget(m_table, 1);

    m_noMatches = InfoStyle::secondaryText(QStringLiteral("No snippets match."), this);
    column->addWidget(m_noMatches);
    m_noPastes = InfoStyle::secondaryText(
        QStringLiteral("No pastes yet. Press a snippet's shortcut to get started."), this);
    m_noPastes->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_noPastes);
    m_saveErrorBanner = new QWidget(this);
    BrandMarker::attach(m_saveErrorBanner, QStringLiteral("statistics.saveError"));
    auto* banner = new QHBoxLayout(m_saveErrorBanner);
    banner->setContentsMargins(0, 0, 0, 0);
    banner->setSpacing(6);
    auto* warning = new QLabel(m_saveErrorBanner);
    AccessibleContainer::hide(warning);
    warning->setPixmap(SystemSymbols::image(QStringLiteral("exclamationmark.triangle.fill"), QSize(14, 14),
                                            SystemColors::red(), devicePixelRatioF()));
    banner->addWidget(warning, 0, Qt::AlignTop);
    m_saveError = InfoStyle::text({}, m_saveErrorBanner);
    InfoStyle::setColor(m_saveError, SystemColors::red);
    banner->addWidget(m_saveError, 1);
    column->addWidget(m_saveErrorBanner);
    column->addWidget(
        captionText(QStringLiteral("Stored only on this computer. Snippet names, counts and dates, "
                                   "never your snippet text. Deleted snippets stay here for a year."),
                    this));

    // Made last, so readers meet it after the content, where it is drawn.
    outer->addWidget(new BrandFooter(true, this));

    // A changed save error needs the full refresh() too, since the banner is updated there.
    connect(&m_store, &SnippetStore::snippetsChanged, this, &StatisticsView::refresh);
    connect(&m_usage, &UsageStore::dataChanged, this, &StatisticsView::refresh);
    connect(&m_usage, &UsageStore::saveErrorChanged, this, &StatisticsView::refresh);
    updateSortIndicator();
    refresh();
    scheduleRefresh();
}

// The pending callback captures this, so it must not fire once the view is gone.
StatisticsView::~StatisticsView() {
    m_refreshTask.cancel();
}

// Appends to three parallel lists, which refresh() fills by index from StatisticsReport::tiles().
// The titles here must therefore keep that function's order, and there must be at least as many of
// them as it returns tiles.
void StatisticsView::buildTiles(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const QString& title :
         {QStringLiteral("Last day"), QStringLiteral("Last 7 days"), QStringLiteral("Last 30 days"),
          QStringLiteral("Lifetime"), QStringLiteral("Never used")}) {
        // A function instead of a fixed colour, so each call reads the palette as it is then.
        const auto fill = [] {
            QColor fill = QGuiApplication::palette().color(QPalette::Text);
            fill.setAlphaF(0.05f);
            return fill;
        };
        QFrame* tile = InfoStyle::card(QStringLiteral("statistics.tile.") + title, 10, fill, this, 0);
        auto* layout = new QVBoxLayout(tile);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(7);
        QLabel* heading = captionText(title, tile);
        heading->setWordWrap(false);
        layout->addWidget(heading);
        auto* value = new FittingLabel(0.5, tile);
        InfoStyle::setPointSize(value, 21, QFont::DemiBold);
        layout->addWidget(value);
        auto* subtitle = new FittingLabel(0.6, tile);
        InfoStyle::setPointSize(subtitle, 8);
        InfoStyle::setColor(subtitle, SystemColors::secondaryLabel);
        layout->addWidget(subtitle);
        BrandMarker::attach(tile, QStringLiteral("statistics.tile.") + title);
        AccessibleContainer::makeOneElement(tile);
        row->addWidget(tile, 1);
        m_tileWidgets.append(tile);
        m_tileValues.append(value);
        m_tileSubtitles.append(subtitle);
    }
    column->addLayout(row);
}

// This is the model's own list, not a copy, so its contents change when the rows are next set;
// copy it to keep a snapshot.
const QList<StatisticsReport::Row>& StatisticsView::visibleRows() const {
    return m_model->rows();
}

// Runs both for typing in the field and for calls from code. m_search is assigned before the field
// is touched: setText() emits textChanged, which comes back here and stops at the equality check.
void StatisticsView::setSearch(const QString& search) {
    if (search == m_search)
        return;
    m_search = search;
    // After typing, the field already holds this text, and setting it again would move the cursor
    // to the end.
    if (m_searchField->text() != search)
        m_searchField->setText(search);
    refilter();
}

// The filter must be one of allFilters, because button() returns null for an id that was never
// added. Checking the button from code doesn't emit idClicked, so there is no way back into this
// method.
void StatisticsView::setFilter(StatisticsReport::Filter filter) {
    m_filter = filter;
    m_filterGroup->button(static_cast<int>(filter))->setChecked(true);
    refilter();
}

// setChecked() emits toggled, which calls this again; the flag is already set by then, so the
// second call returns at once. Deleted rows are gathered when the stores are read, hence refresh()
// and not refilter().
void StatisticsView::setIncludeDeleted(bool include) {
    if (include == m_includeDeleted)
        return;
    m_includeDeleted = include;
    m_includeDeletedBox->setChecked(include);
    refresh();
}

// Earlier sort columns stay in the list behind the new one. With keys A, B, a click on B gives B,
// A with B in its initial order; another click only reverses B, and A keeps its direction.
void StatisticsView::sortByColumn(StatisticsReport::Column column) {
    if (!m_sort.isEmpty() && m_sort.first().column == column) {
        m_sort.first().reverse = !m_sort.first().reverse;
    } else {
        // The column's old key goes first, so that it isn't listed twice after the prepend.
        m_sort.removeIf([column](const StatisticsReport::SortKey& key) { return key.column == column; });
        m_sort.prepend(StatisticsReport::initialSort(column));
    }
    updateSortIndicator();
    refilter();
}

void StatisticsView::updateSortIndicator() {
    const StatisticsReport::SortKey first = m_sort.first();
    // The header's arrow points down for A to Z and for most first alike, as people read a sorted column.
    m_table->horizontalHeader()->setSortIndicator(static_cast<int>(first.column),
                                                  first.reverse ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// A read-only library skips the sync, leaving the usage records as they are. There is no direct
// refresh() here: changes to the usage reach the table through the signals connected in the
// constructor.
void StatisticsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Records exist and names and deletion dates are current before the rows are read.
    if (!m_store.isReadOnly())
        m_usage.sync(m_store.snippets());
}

// Each task runs once, so the callback books the next one itself. A tick costs little unless the
// day or zone has changed: if one falls at 23:59:30, the next, at 00:00:30, finds a new day key
// and refreshes.
void StatisticsView::scheduleRefresh() {
    m_refreshTask = m_scheduler.after(refreshInterval, [this] {
        // Booked first, so the chain goes on whatever the check below decides, and m_refreshTask
        // holds the task the destructor has to cancel.
        scheduleRefresh();
        // Changes to the library and the usage refresh on their own signals; what is left to change with
        // time is the day, and the zone it is read in.
        if (m_usage.dayKey(m_scheduler.now()) != m_dayKey || m_usage.timeZone().id() != m_zoneID)
            refresh();
    });
}

void StatisticsView::refresh() {
    // Read once, so the day key, the rows and the tiles all describe the same moment.
    const double now = m_scheduler.now();
    const QString dayKey = m_usage.dayKey(now);
    // The key is empty on the first call, so opening the pane doesn't count as a new day. Any
    // difference counts after that, including a day that goes backwards when the clock or zone is
    // changed.
    const bool newDay = !m_dayKey.isEmpty() && dayKey != m_dayKey;
    // Stored before pruning: if the prune emits dataChanged, refresh() is entered again, and the
    // updated key keeps that inner call from pruning a second time.
    m_dayKey = dayKey;
    m_zoneID = m_usage.timeZone().id();
    // Pruning comes before the rows are read, so they show what is left. A replacement for
    // pruneUsage must be callable, as an empty std::function throws here.
    if (newDay)
        pruneUsage();

    // The tiles are worked out from this list, without deleted snippets, whatever the checkbox
    // says; only the table's rows follow the box.
    const QList<StatisticsReport::Row> current =
        StatisticsReport::rows(m_store.snippets(), m_usage, now, false);
    m_allRows = m_includeDeleted ? StatisticsReport::rows(m_store.snippets(), m_usage, now, true) : current;
    m_tiles = StatisticsReport::tiles(m_usage, current, now);
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        const StatisticsReport::Tile& tile = m_tiles[i];
        m_tileValues[i]->setText(UsageStore::formatCount(tile.value));
        m_tileSubtitles[i]->setText(tile.subtitle);
        m_tileWidgets[i]->setAccessibleName(tile.accessibleLabel);
    }
    // Depends on the lifetime total alone, so a search that hides every row doesn't bring this
    // hint up.
    m_noPastes->setVisible(m_usage.data().lifetimeTotal == 0);
    if (const std::optional<QString>& error = m_usage.saveError()) {
        m_saveError->setText(QStringLiteral("Statistics couldn't be saved: ") + *error);
        m_saveErrorBanner->show();
    } else {
        m_saveErrorBanner->hide();
    }
    // Comes last because it reads the m_allRows built above.
    refilter();
}

// Works from m_allRows without changing it, so clearing a search brings the rows back without
// rereading the stores. The full key list decides the order, while the model is given only the
// first key, for its header.
void StatisticsView::refilter() {
    m_model->setRows(StatisticsReport::filtered(m_allRows, m_search, m_filter, m_sort), m_sort.first());
    m_noMatches->setVisible(m_model->rows().isEmpty());
    // The total counts the rows before search and filter: 3 matches among 12 rows read "Showing 3
    // of 12". Including deleted snippets can raise the 12 as well.
    m_countLine->setText(
        QStringLiteral("Showing %1 of %2").arg(m_model->rows().size()).arg(m_allRows.size()));
}
