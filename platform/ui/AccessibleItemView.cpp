/*
 * Puts an interface of our own in front of the one Qt makes for an item view, so that single items
 * can be replaced while the rest of the reading stays Qt's. wrap() obtains Qt's interface and
 * builds the wrapper; after that, calls are forwarded through qt() or qtTable(), which give null
 * when there is nothing to forward to. Wherever Qt hands back an item, ours() swaps it for the
 * replacement that child() makes on first use and keeps by index. Those replacements are dropped
 * when the model changes its layout and when the wrapper is destroyed.
 */
#include "platform/ui/AccessibleItemView.h"

#include <QAbstractItemView>

// Meant to be called from an accessibility factory. Asking Qt for the view's interface runs the
// factories again, which leads back here; the flag makes that inner call return null, so Qt goes
// on to its own interface. Without it the two would call each other without end.
QAccessibleInterface* AccessibleItemView::wrap(QAbstractItemView* view, ChildMaker makeChild) {
    static bool askingQt = false;
    if (askingQt)
        return nullptr;
    // Qt's cache keeps the interface it made here as well as ours, and answers with the later one, ours.
    askingQt = true;
    QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(view);
    // Reset at once, since the flag is shared by all views: left set, it would turn away the next
    // list.
    askingQt = false;
    if (qt == nullptr)
        return nullptr;
    return new AccessibleItemView(view, qt, std::move(makeChild));
}

AccessibleItemView::AccessibleItemView(QAbstractItemView* view, QAccessibleInterface* qt,
                                       ChildMaker makeChild)
    : m_view(view), m_qt(QAccessible::uniqueId(qt)), m_makeChild(std::move(makeChild)) {}

// The replacements are registered in Qt's cache, which would otherwise keep them after the view's
// interface has gone.
AccessibleItemView::~AccessibleItemView() {
    dropChildren();
}

// Null once the view or Qt's interface of it has gone, which is why the methods below test the
// result before using it.
QAccessibleInterface* AccessibleItemView::qt() const {
    return m_view ? QAccessible::accessibleInterface(m_qt) : nullptr;
}

// Also null for a view whose Qt interface is no table.
QAccessibleTableInterface* AccessibleItemView::qtTable() const {
    QAccessibleInterface* own = qt();
    return own != nullptr ? own->tableInterface() : nullptr;
}

// Translates by position: if Qt reports its item at index 4, the result is child(4). Something
// that is not a child of the view has index -1 and is passed back as it is.
QAccessibleInterface* AccessibleItemView::ours(QAccessibleInterface* qtChild) const {
    if (qtChild == nullptr || qt() == nullptr)
        return qtChild;
    const int index = qt()->indexOfChild(qtChild);
    return index >= 0 ? child(index) : qtChild;
}

// Deletes the replacements themselves, so pointers from earlier child() or cellAt() calls must not
// be used afterwards. Children for which Qt's own interface was returned are not in this table and
// stay with Qt.
void AccessibleItemView::dropChildren() {
    for (QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
    m_children.clear();
}

bool AccessibleItemView::isValid() const {
    return qt() != nullptr && qt()->isValid();
}

QObject* AccessibleItemView::object() const {
    return m_view;
}

QWindow* AccessibleItemView::window() const {
    return qt() != nullptr ? qt()->window() : nullptr;
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
AccessibleItemView::relations(QAccessible::Relation match) const {
    return qt() != nullptr ? qt()->relations(match)
                           : QList<QPair<QAccessibleInterface*, QAccessible::Relation>>();
}

// Focus, hit tests and cells go through ours(), so a reader meets the same interface for an item
// whichever way it arrives.
QAccessibleInterface* AccessibleItemView::focusChild() const {
    return qt() != nullptr ? ours(qt()->focusChild()) : nullptr;
}

QAccessibleInterface* AccessibleItemView::childAt(int x, int y) const {
    return qt() != nullptr ? ours(qt()->childAt(x, y)) : nullptr;
}

QAccessibleInterface* AccessibleItemView::parent() const {
    return qt() != nullptr ? qt()->parent() : nullptr;
}

QAccessibleInterface* AccessibleItemView::child(int index) const {
    // The stored id may outlive its interface; the lookup then gives null and the child is made
    // again.
    if (const auto made = m_children.constFind(index); made != m_children.constEnd()) {
        if (QAccessibleInterface* kept = QAccessible::accessibleInterface(*made))
            return kept;
    }
    QAccessibleInterface* qtChild = qt() != nullptr ? qt()->child(index) : nullptr;
    if (qtChild == nullptr)
        return nullptr;
    QAccessibleInterface* made = m_makeChild(index, qtChild);
    // The maker may decline an item by returning null; Qt's own interface then stands for it and
    // nothing is stored.
    if (made == nullptr)
        return qtChild;
    // Registering hands ownership to Qt's cache and gives the id to keep. Inserting under the same
    // index also replaces an id that no longer resolves.
    m_children.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

int AccessibleItemView::childCount() const {
    return qt() != nullptr ? qt()->childCount() : 0;
}

int AccessibleItemView::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr || qt() == nullptr)
        return -1;
    // Qt's interface does not know the replacements, so they are searched first, by id; children
    // that were not replaced are left to Qt. The const_cast is needed because uniqueId() takes a
    // non-const pointer.
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
    for (auto made = m_children.constBegin(); made != m_children.constEnd(); ++made) {
        if (made.value() == id)
            return made.key();
    }
    return qt()->indexOfChild(child);
}

QString AccessibleItemView::text(QAccessible::Text type) const {
    return qt() != nullptr ? qt()->text(type) : QString();
}

void AccessibleItemView::setText(QAccessible::Text type, const QString& text) {
    if (qt() != nullptr)
        qt()->setText(type, text);
}

QRect AccessibleItemView::rect() const {
    return qt() != nullptr ? qt()->rect() : QRect();
}

QAccessible::Role AccessibleItemView::role() const {
    return qt() != nullptr ? qt()->role() : QAccessible::NoRole;
}

QAccessible::State AccessibleItemView::state() const {
    return qt() != nullptr ? qt()->state() : QAccessible::State();
}

void* AccessibleItemView::interface_cast(QAccessible::InterfaceType type) {
    // The table must be this object: Qt's own would hand out its unreplaced items from cellAt()
    // and selectedCells(). A view that Qt does not read as a table offers none here either.
    if (type == QAccessible::TableInterface)
        return qtTable() != nullptr ? static_cast<QAccessibleTableInterface*>(this) : nullptr;
    return qt() != nullptr ? qt()->interface_cast(type) : nullptr;
}

QAccessibleInterface* AccessibleItemView::caption() const {
    return qtTable() != nullptr ? qtTable()->caption() : nullptr;
}

QAccessibleInterface* AccessibleItemView::summary() const {
    return qtTable() != nullptr ? qtTable()->summary() : nullptr;
}

QAccessibleInterface* AccessibleItemView::cellAt(int row, int column) const {
    return qtTable() != nullptr ? ours(qtTable()->cellAt(row, column)) : nullptr;
}

int AccessibleItemView::selectedCellCount() const {
    return qtTable() != nullptr ? qtTable()->selectedCellCount() : 0;
}

// Keeps Qt's order. Replacements are made here for selected cells that no reader has asked for
// yet.
QList<QAccessibleInterface*> AccessibleItemView::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    if (qtTable() != nullptr) {
        for (QAccessibleInterface* cell : qtTable()->selectedCells())
            cells.append(ours(cell));
    }
    return cells;
}

QString AccessibleItemView::columnDescription(int column) const {
    return qtTable() != nullptr ? qtTable()->columnDescription(column) : QString();
}

// Row and column numbers pass through unchanged here and below, since the wrapper replaces items
// but not their layout.
int AccessibleItemView::columnCount() const {
    return qtTable() != nullptr ? qtTable()->columnCount() : 0;
}

QString AccessibleItemView::rowDescription(int row) const {
    return qtTable() != nullptr ? qtTable()->rowDescription(row) : QString();
}

int AccessibleItemView::rowCount() const {
    return qtTable() != nullptr ? qtTable()->rowCount() : 0;
}

int AccessibleItemView::selectedColumnCount() const {
    return qtTable() != nullptr ? qtTable()->selectedColumnCount() : 0;
}

int AccessibleItemView::selectedRowCount() const {
    return qtTable() != nullptr ? qtTable()->selectedRowCount() : 0;
}

QList<int> AccessibleItemView::selectedColumns() const {
    return qtTable() != nullptr ? qtTable()->selectedColumns() : QList<int>();
}

QList<int> AccessibleItemView::selectedRows() const {
    return qtTable() != nullptr ? qtTable()->selectedRows() : QList<int>();
}

bool AccessibleItemView::isColumnSelected(int column) const {
    return qtTable() != nullptr && qtTable()->isColumnSelected(column);
}

bool AccessibleItemView::isRowSelected(int row) const {
    return qtTable() != nullptr && qtTable()->isRowSelected(row);
}

// The result is Qt's own; false also covers a view without a table, where nothing is selected.
bool AccessibleItemView::selectRow(int row) {
    return qtTable() != nullptr && qtTable()->selectRow(row);
}

bool AccessibleItemView::selectColumn(int column) {
    return qtTable() != nullptr && qtTable()->selectColumn(column);
}

bool AccessibleItemView::unselectRow(int row) {
    return qtTable() != nullptr && qtTable()->unselectRow(row);
}

bool AccessibleItemView::unselectColumn(int column) {
    return qtTable() != nullptr && qtTable()->unselectColumn(column);
}

void AccessibleItemView::modelChange(QAccessibleTableModelChangeEvent* event) {
    // Qt renumbers or drops its own children; ours are made again when next asked for.
    if (event->modelChangeType() != QAccessibleTableModelChangeEvent::DataChanged)
        dropChildren();
    // Passed on in either case, because Qt's table keeps children of its own that have to follow
    // the model.
    if (qtTable() != nullptr)
        qtTable()->modelChange(event);
}
