#pragma once

#include <QHeaderView>

// A table's column headers that the keyboard can sort by: one Tab stop, Left and Right move between the
// columns (the current one is ringed), and Space or Return does what a click on it does.
class SortableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit SortableHeaderView(QWidget* parent = nullptr);

    int currentSection() const { return m_current; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Moves the current column by `step` visible columns.
    void moveCurrent(int step);

    int m_current = 0;
};
