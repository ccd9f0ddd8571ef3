/*
 * Builds the snippet table with its footer and empty-state overlay, and keeps the header in step
 * with the model. The sort order lives in the model's list: a click on the Name header writes it
 * there, and showSortOrder() reads it back into the arrow. Widths pass through the header's
 * sectionResized signal, which a drag and a resizeSection() call both raise, so one clamp serves
 * the user and fitTextColumn() alike.
 */
#include "snippets_window/SnippetsTablePane.h"

#include "snippets_window/EmptyStateOverlay.h"
#include "snippets_window/RowSelectionBinding.h"
#include "snippets_window/SnippetRowActions.h"
#include "snippets_window/SnippetRowDelegate.h"
#include "snippets_window/SnippetRowsModel.h"
#include "snippets_window/SnippetsFooter.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

SnippetsTablePane::SnippetsTablePane(SnippetsWindowModel& model, SnippetRowsModel& rows,
                                     SnippetRowActions& actions, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("snippets.table"));
    m_table->setAccessibleName(QStringLiteral("Snippets"));
    m_table->setModel(&rows);
    m_table->setItemDelegate(new SnippetRowDelegate(SnippetRowDelegate::Layout::tableCells, m_table));
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setShowGrid(false);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(SnippetRowDelegate::rowMinimumHeight);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = m_table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This minimum holds for the whole header, so it has to be the smallest of the four, Length's
    // 60. The larger minimums of the other columns are kept by keepWidthWithinLimits().
    header->setMinimumSectionSize(columnWidths[SnippetRowsModel::lengthColumn].minimum);
    for (int column = 0; column < int(columnWidths.size()); ++column)
        header->resizeSection(column, columnWidths[column].ideal);
    // Connected after the ideal widths are set, so those do not go through the clamp; each ideal
    // has to lie within its own limits.
    connect(header, &QHeaderView::sectionResized, this, &SnippetsTablePane::keepWidthWithinLimits);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == SnippetRowsModel::nameColumn)
            nameHeaderClicked();
    });
    connect(&model.list(), &SnippetListState::sortOrderChanged, this, &SnippetsTablePane::showSortOrder);
    showSortOrder();
    // The viewport is watched, not the pane, because its width is what the columns share and a
    // vertical scroll bar changes it too.
    m_table->viewport()->installEventFilter(this);
    new RowSelectionBinding(*m_table, rows, model);
    actions.attach(m_table, rows);
    m_overlay = new EmptyStateOverlay(model, m_table->viewport());
    layout->addWidget(m_table, 1);
    m_footer = new SnippetsFooter(model, this);
    layout->addWidget(m_footer);
}

void SnippetsTablePane::nameHeaderClicked() {
    // The table proposes the reverse of the shown order; there is no Z-to-A, so reverse means creation order.
    const bool sortedForward = m_model.list().sortOrder() == SnippetListState::SortOrder::alphabetical;
    m_model.list().setSortOrder(sortedForward ? SnippetListState::SortOrder::created
                                              : SnippetListState::SortOrder::alphabetical);
    // QHeaderView has already changed its own indicator by the time sectionClicked arrives, so the
    // arrow is set again from the model.
    showSortOrder();
}

void SnippetsTablePane::showSortOrder() {
    QHeaderView* header = m_table->horizontalHeader();
    const bool alphabetical = m_model.list().sortOrder() == SnippetListState::SortOrder::alphabetical;
    header->setSortIndicatorShown(alphabetical);
    // In creation order no column is sorted, so the arrow is hidden and its section is -1.
    header->setSortIndicator(alphabetical ? SnippetRowsModel::nameColumn : -1, Qt::AscendingOrder);
}

// A drag of Name to 700 is set back to 500. The corrective resizeSection() raises sectionResized
// again, but the second pass finds the width already within limits and stops there.
void SnippetsTablePane::keepWidthWithinLimits(int column, int, int newWidth) {
    if (column < 0 || column >= int(columnWidths.size()))
        return;
    const int limited = std::clamp(newWidth, columnWidths[column].minimum, columnWidths[column].maximum);
    if (limited != newWidth)
        m_table->horizontalHeader()->resizeSection(column, limited);
}

bool SnippetsTablePane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitTextColumn();
    // The event is only observed here; the base result lets it go on to the viewport.
    return QWidget::eventFilter(watched, event);
}

void SnippetsTablePane::fitTextColumn() {
    QHeaderView* header = m_table->horizontalHeader();
    int others = 0;
    for (int column = 0; column < int(columnWidths.size()); ++column) {
        if (column != SnippetRowsModel::textColumn)
            others += header->sectionSize(column);
    }
    // With a viewport of 800 and the others at 200, 140 and 80, Text gets 380. At 1600 the result
    // is 1180, which the clamp cuts to 1000, leaving free space on the right.
    header->resizeSection(SnippetRowsModel::textColumn, m_table->viewport()->width() - others);
}
