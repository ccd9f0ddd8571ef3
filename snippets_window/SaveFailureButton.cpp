#include "snippets_window/SaveFailureButton.h"

#include "platform/SystemColors.h"
#include "snippets_window/SymbolLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

SaveFailureButton::SaveFailureButton(QWidget* parent) : QPushButton(parent), m_line(new SymbolLabel(this)) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_line);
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

QSize SaveFailureButton::minimumSizeHint() const {
    return layout()->minimumSize();
}

bool SaveFailureButton::hasHeightForWidth() const {
    return true;
}

int SaveFailureButton::heightForWidth(int width) const {
    return layout()->totalHeightForWidth(width);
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

void SaveFailureButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        m_line->setFont(font());
}
