#include "snippets_window/SaveFailureButton.h"

#include "platform/ui/SystemColors.h"
#include "snippets_window/SymbolLabel.h"

#include <QEvent>
#include <QLayout>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

SaveFailureButton::SaveFailureButton(QWidget* parent) : QPushButton(parent), m_line(new SymbolLabel(this)) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Clicks on the symbol or the text belong to the button.
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* part : m_line->findChildren<QWidget*>())
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_line->setWordWrap(true);
    m_line->setSymbol(QStringLiteral("exclamationmark.circle.fill"), SystemColors::red());
}

void SaveFailureButton::setFailureText(const QString& text) {
    // The button's own text names it for screen readers; the line draws it.
    setText(text);
    m_line->setText(text);
    updateGeometry();
}

int SaveFailureButton::oneLineWidth() const {
    return m_line->oneLineWidth();
}

QSize SaveFailureButton::sizeHint() const {
    const int width = oneLineWidth();
    return {width, heightForWidth(width)};
}

// The line is the button's one child, sized here rather than by a layout of the button's own: the layout
// around the button asks these answers of the line's text as it stands, never a remembered one.
QSize SaveFailureButton::minimumSizeHint() const {
    return m_line->layout()->totalMinimumSize();
}

bool SaveFailureButton::hasHeightForWidth() const {
    return true;
}

int SaveFailureButton::heightForWidth(int width) const {
    return m_line->layout()->totalHeightForWidth(width);
}

bool SaveFailureButton::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

void SaveFailureButton::paintEvent(QPaintEvent*) {
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

void SaveFailureButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    m_line->setGeometry(rect());
}

void SaveFailureButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_line->setFont(font());
        updateGeometry();
    }
}
