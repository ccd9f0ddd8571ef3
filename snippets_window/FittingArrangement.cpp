/*
 * Swaps the widget's layout as its width changes: resizes, refit() and setArrangements() all go
 * through choose(), which picks an index, and apply(), which rebuilds only when that index is new.
 */
#include "snippets_window/FittingArrangement.h"

#include <QLayout>
#include <QResizeEvent>

FittingArrangement::FittingArrangement(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void FittingArrangement::setArrangements(std::vector<Arrangement> arrangements) {
    m_arrangements = std::move(arrangements);
    // Forgets the old index, since the same number now means another arrangement and apply() would
    // skip it.
    m_current = -1;
    apply(choose(width() > 0 ? width() : m_arrangements.empty() ? 0 : m_arrangements.front().idealWidth()));
}

// With ideal widths 300 and 80, a width of 200 gives 1, and so does 50, as the last is the
// fallback. An empty list gives -1, which apply() ignores.
int FittingArrangement::choose(int width) const {
    for (int index = 0; index < int(m_arrangements.size()); ++index) {
        if (m_arrangements[index].idealWidth() <= width)
            return index;
    }
    return int(m_arrangements.size()) - 1;
}

void FittingArrangement::apply(int index) {
    if (index == m_current || index < 0)
        return;
    m_current = index;
    // A widget refuses a second layout while it has one. Deleting a layout leaves the widgets it
    // arranged alive.
    delete layout();
    QLayout* built = m_arrangements[index].build();
    built->setContentsMargins(0, 0, 0, 0);
    setLayout(built);
    updateGeometry();
}

void FittingArrangement::refit() {
    apply(choose(width()));
}

QSize FittingArrangement::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize();
}

QSize FittingArrangement::minimumSizeHint() const {
    // Narrower than the current arrangement is possible down to the last one's width, which is taken when
    // nothing else fits.
    const QSize minimum = layout() ? layout()->minimumSize() : QSize();
    return {m_arrangements.empty() ? 0 : m_arrangements.back().idealWidth(), minimum.height()};
}

bool FittingArrangement::hasHeightForWidth() const {
    return layout() && layout()->hasHeightForWidth();
}

int FittingArrangement::heightForWidth(int width) const {
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

void FittingArrangement::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    apply(choose(event->size().width()));
}
