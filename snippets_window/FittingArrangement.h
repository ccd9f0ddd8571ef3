#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QLayout;

// Shows its children in the first of several arrangements whose ideal width fits the width it is given,
// the last one when none fits. The last one's width is the least the host takes, so that its children stay
// whole. The children stay its own; only their layout changes.
class FittingArrangement : public QWidget {
    Q_OBJECT
public:
    struct Arrangement {
        // The width this arrangement needs to show its children at their ideal sizes; for the last one, the
        // least width that keeps them whole.
        std::function<int()> idealWidth;
        // Builds a fresh layout over the children; the host takes it.
        std::function<QLayout*()> build;
    };

    explicit FittingArrangement(QWidget* parent = nullptr);

    void setArrangements(std::vector<Arrangement> arrangements);
    // Chooses again, for example after a child's text changed.
    void refit();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int choose(int width) const;
    void apply(int index);

    std::vector<Arrangement> m_arrangements;
    int m_current = -1;
};
