#pragma once

#include <QWidget>
#include <array>

class EmptyStateOverlay;
class QTableView;
class SnippetRowActions;
class SnippetRowsModel;
class SnippetsFooter;
class SnippetsWindowModel;

// The table mode's top pane: the snippet table (Name, Shortcut, Text, Length) and the footer. Only the Name
// header sorts: a click in creation order sorts A to Z, the next click returns to creation order.
class SnippetsTablePane : public QWidget {
    Q_OBJECT
public:
    struct ColumnWidth {
        int minimum;
        int ideal;
        int maximum;
    };
    static constexpr std::array<ColumnWidth, 4> columnWidths{
        {{120, 200, 500}, {100, 140, 260}, {120, 300, 1000}, {60, 80, 160}}};

    SnippetsTablePane(SnippetsWindowModel& model, SnippetRowsModel& rows, SnippetRowActions& actions,
                      QWidget* parent = nullptr);

    QTableView* table() const { return m_table; }
    SnippetsFooter* footer() const { return m_footer; }
    EmptyStateOverlay* overlay() const { return m_overlay; }

    // What a click on the Name header proposes and how the proposal maps to the sort order.
    void nameHeaderClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The Text column takes the width the others leave, within its limits.
    void fitTextColumn();
    void showSortOrder();
    void keepWidthWithinLimits(int column, int oldWidth, int newWidth);

    SnippetsWindowModel& m_model;
    QTableView* m_table;
    EmptyStateOverlay* m_overlay;
    SnippetsFooter* m_footer;
};
