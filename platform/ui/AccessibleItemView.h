#pragma once

#include <QAccessibleInterface>
#include <QHash>
#include <QPointer>
#include <functional>

class QAbstractItemView;

// What screen readers see of an item view: Qt's own interface of it (cells, headers, table queries and model
// changes all stay Qt's), with interfaces of ours in place of some of its children, for the children whose
// actions Qt leaves out. Qt's own interface cannot be derived from, so it is asked for and wrapped.
class AccessibleItemView : public QAccessibleInterface, public QAccessibleTableInterface {
public:
    // Gives the interface to show in place of Qt's child at `index` (which it may wrap), or nullptr to show
    // Qt's own.
    using ChildMaker = std::function<QAccessibleInterface*(int index, QAccessibleInterface* qtChild)>;

    // The interface for `view` that a factory answers with. While it asks Qt for Qt's own interface of the
    // view, every factory that calls it is asked again for the same view, and gets nullptr to decline.
    static QAccessibleInterface* wrap(QAbstractItemView* view, ChildMaker makeChild);

    ~AccessibleItemView() override;

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override;
    QAccessibleInterface* summary() const override;
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    int columnCount() const override;
    QString rowDescription(int row) const override;
    int rowCount() const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    AccessibleItemView(QAbstractItemView* view, QAccessibleInterface* qt, ChildMaker makeChild);

    // Qt's own interface, while the view lives.
    QAccessibleInterface* qt() const;
    QAccessibleTableInterface* qtTable() const;
    // Our child in place of a child Qt answered with.
    QAccessibleInterface* ours(QAccessibleInterface* qtChild) const;
    void dropChildren();

    QPointer<QAbstractItemView> m_view;
    QAccessible::Id m_qt = 0;
    ChildMaker m_makeChild;
    // The children made in place of Qt's, by index.
    mutable QHash<int, QAccessible::Id> m_children;
};
