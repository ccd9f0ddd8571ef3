/*
 * Stacks the search field, sort picker, chip row, snippet list and footer in one column and wires
 * them to the window model. The rows and row actions come from the caller, and the list only shows
 * them. Sort order travels both ways: a choice in the picker sets it on the list state, whose
 * change signal sets the picker. The Find by Shortcut controls are built elsewhere and join the
 * layouts when placeFindControls() is called.
 */
#include "snippets_window/SnippetsSidebar.h"

#include "snippets_window/EmptyStateOverlay.h"
#include "snippets_window/FindByShortcutControls.h"
#include "snippets_window/RowSelectionBinding.h"
#include "snippets_window/SegmentedPicker.h"
#include "snippets_window/SnippetRowActions.h"
#include "snippets_window/SnippetRowDelegate.h"
#include "snippets_window/SnippetRowsModel.h"
#include "snippets_window/SnippetSearchField.h"
#include "snippets_window/SnippetsFooter.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QHBoxLayout>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

SnippetsSidebar::SnippetsSidebar(SnippetsWindowModel& model, SnippetRowsModel& rows,
                                 SnippetRowActions& actions, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setMinimumWidth(minimumWidth);
    setMaximumWidth(maximumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* search = new QHBoxLayout;
    search->setContentsMargins(10, 10, 10, 0);
    search->addWidget(new SnippetSearchField(model, this));
    layout->addLayout(search);

    m_header = new QHBoxLayout;
    m_header->setContentsMargins(10, 10, 10, 10);
    m_sortPicker =
        new SegmentedPicker(QStringLiteral("Sort snippets"),
                            {{QStringLiteral("Created"), {}}, {QStringLiteral("A–Z"), {}}}, true, this);
    m_sortPicker->setObjectName(QStringLiteral("snippets.sort"));
    m_header->addWidget(m_sortPicker, 1);
    layout->addLayout(m_header);
    // Position 0 is Created and 1 is A–Z, in the order the picker was given them; the handler
    // below maps them back the same way.
    const auto showSortOrder = [this] {
        m_sortPicker->setCurrent(m_model.list().sortOrder() == SnippetListState::SortOrder::alphabetical ? 1
                                                                                                         : 0);
    };
    connect(m_sortPicker, &SegmentedPicker::chosen, this, [this](int option) {
        m_model.list().setSortOrder(option == 1 ? SnippetListState::SortOrder::alphabetical
                                                : SnippetListState::SortOrder::created);
    });
    connect(&model.list(), &SnippetListState::sortOrderChanged, this, showSortOrder);
    // Shows the order already in force, which no signal will report.
    showSortOrder();

    m_chipRow = new QHBoxLayout;
    // The chip carries the row's padding itself, so a hidden chip leaves no gap.
    m_chipRow->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_chipRow);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("snippets.sidebar"));
    m_list->setAccessibleName(QStringLiteral("Snippets"));
    // setModel() gives the list a new selection model, so it comes before the selection binding.
    m_list->setModel(&rows);
    // The view does not own its delegate, so the list is made its parent.
    m_list->setItemDelegate(new SnippetRowDelegate(SnippetRowDelegate::Layout::sidebarRow, m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row and reuse the size, which holds only while rows are equally
    // tall.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSpacing(0);
    new RowSelectionBinding(*m_list, rows, model);
    actions.attach(m_list, rows);
    // Placed on the viewport rather than in the layout, so it takes no height from the list.
    m_overlay = new EmptyStateOverlay(model, m_list->viewport());
    layout->addWidget(m_list, 1);

    m_footer = new SnippetsFooter(model, this);
    layout->addWidget(m_footer);
}

// Adding the widgets to these layouts makes them children of the sidebar. The button is shown
// explicitly, while the chip is not, so placing it does not force it into view.
void SnippetsSidebar::placeFindControls(FindByShortcutControls& controls) {
    m_header->addWidget(controls.findButton());
    controls.chip()->setContentsMargins(10, 0, 10, 10);
    m_chipRow->addWidget(controls.chip());
    controls.findButton()->show();
}
