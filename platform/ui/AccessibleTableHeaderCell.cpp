/*
 * Gives the column headers of a QTableView accessible interfaces with a Press action. The
 * installed factory answers Qt's query for a table by having AccessibleItemView wrap Qt's own
 * interface, and puts a cell in place of each child with the column header role. A cell holds just
 * a guarded table pointer and a column number, and reads title, place and state afresh from the
 * model and the header at each call. actionNames() decides whether Press is on offer, and
 * doAction() asks it again before acting.
 */
#include "platform/ui/AccessibleTableHeaderCell.h"

#include "platform/ui/AccessibleItemView.h"

#include <QHeaderView>
#include <QTableView>

namespace {

QAccessibleInterface* tableWithHeaderCells(const QString& className, QObject* object) {
    // Qt asks for each class up the inheritance chain, so a table of a derived class gets here
    // too, unless a factory answered for that class first.
    if (object == nullptr || className != QLatin1String("QTableView"))
        return nullptr;
    auto* table = qobject_cast<QTableView*>(object);
    if (table == nullptr)
        return nullptr;
    return AccessibleItemView::wrap(
        table, [table](int index, QAccessibleInterface* qtChild) -> QAccessibleInterface* {
            // Child 1 becomes column 0 and child 3 column 2.
            if (qtChild->role() != QAccessible::ColumnHeader)
                return nullptr;
            // Qt numbers a table's children row by row from the header row, each row led by its row header,
            // so the column headers are the children after the corner.
            return new AccessibleTableHeaderCell(table, index - 1);
        });
}

} // namespace

AccessibleTableHeaderCell::AccessibleTableHeaderCell(QTableView* table, int column)
    : m_table(table), m_column(column) {}

void AccessibleTableHeaderCell::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&tableWithHeaderCells);
        return true;
    }();
    (void)installed;
}

QHeaderView* AccessibleTableHeaderCell::header() const {
    return m_table ? m_table->horizontalHeader() : nullptr;
}

// The model can lose columns after the cell was made: a cell for column 3 is valid with four
// columns and no longer with three.
bool AccessibleTableHeaderCell::isValid() const {
    return m_table && m_table->model() != nullptr && m_column >= 0 &&
           m_column < m_table->model()->columnCount();
}

bool AccessibleTableHeaderCell::isShown() const {
    QHeaderView* columns = header();
    return columns != nullptr && columns->isVisible() && !columns->isSectionHidden(m_column);
}

QObject* AccessibleTableHeaderCell::object() const {
    return nullptr;
}

QAccessibleInterface* AccessibleTableHeaderCell::childAt(int, int) const {
    return nullptr;
}

QAccessibleInterface* AccessibleTableHeaderCell::parent() const {
    return QAccessible::queryAccessibleInterface(m_table);
}

QAccessibleInterface* AccessibleTableHeaderCell::child(int) const {
    return nullptr;
}

int AccessibleTableHeaderCell::childCount() const {
    return 0;
}

int AccessibleTableHeaderCell::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QString AccessibleTableHeaderCell::text(QAccessible::Text type) const {
    if (!isValid())
        return {};
    const QAbstractItemModel* model = m_table->model();
    if (type == QAccessible::Name) {
        const QString spoken = model->headerData(m_column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? model->headerData(m_column, Qt::Horizontal).toString() : spoken;
    }
    if (type == QAccessible::Description)
        return model->headerData(m_column, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString();
    return {};
}

void AccessibleTableHeaderCell::setText(QAccessible::Text, const QString&) {}

// Follows the header's scrolling: a section that starts at 200 in a header scrolled by 250 has its
// left edge at -50 in the viewport.
QRect AccessibleTableHeaderCell::rect() const {
    if (!isValid() || !isShown())
        return {};
    QHeaderView* columns = header();
    const QPoint topLeft =
        columns->viewport()->mapToGlobal(QPoint(columns->sectionViewportPosition(m_column), 0));
    return {topLeft, QSize(columns->sectionSize(m_column), columns->viewport()->height())};
}

QAccessible::Role AccessibleTableHeaderCell::role() const {
    return QAccessible::ColumnHeader;
}

QAccessible::State AccessibleTableHeaderCell::state() const {
    QAccessible::State state;
    if (QHeaderView* columns = header()) {
        state.invisible = !isShown();
        state.disabled = !columns->isEnabled();
    }
    return state;
}

void* AccessibleTableHeaderCell::interface_cast(QAccessible::InterfaceType type) {
    // The cast moves the pointer to the second base class; a plain `this` passed as void* would
    // point at the wrong one.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList AccessibleTableHeaderCell::actionNames() const {
    QHeaderView* columns = header();
    // isShown() is false when there is no header, so the tests after it can use `columns`.
    if (!isValid() || !isShown() || !columns->sectionsClickable() || !columns->isEnabled())
        return {};
    return {pressAction()};
}

void AccessibleTableHeaderCell::doAction(const QString& actionName) {
    if (!actionNames().contains(actionName))
        return;
    // Queued, as a button's click: the reader's call returns before the table is sorted anew.
    QHeaderView* columns = header();
    // Copied, since the cell may be gone when the queued call runs; with the header as context,
    // the call is dropped if the header goes first.
    const int column = m_column;
    QMetaObject::invokeMethod(
        columns, [columns, column] { emit columns->sectionClicked(column); }, Qt::QueuedConnection);
}

QStringList AccessibleTableHeaderCell::keyBindingsForAction(const QString&) const {
    return {};
}
