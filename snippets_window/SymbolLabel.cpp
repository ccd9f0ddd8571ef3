/*
 * Shows a symbol beside a plain text, with the symbol sized to the font. The symbol's name and
 * colour are kept, because a font change has to draw the pixmap again.
 */
#include "snippets_window/SymbolLabel.h"

#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/SystemSymbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

SymbolLabel::SymbolLabel(QWidget* parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_text(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    m_text->setTextFormat(Qt::PlainText);
    AccessibleContainer::hide(m_icon);
}

void SymbolLabel::setSymbol(const QString& symbol, const QColor& colour) {
    m_symbol = symbol;
    m_colour = colour;
    drawSymbol();
}

void SymbolLabel::setText(const QString& text) {
    m_text->setText(text);
    setAccessibleName(text);
}

QString SymbolLabel::text() const {
    return m_text->text();
}

void SymbolLabel::setSpacing(int spacing) {
    // The cast relies on the constructor's QHBoxLayout; another layout type here would break it.
    static_cast<QHBoxLayout*>(layout())->setSpacing(spacing);
}

void SymbolLabel::setWordWrap(bool wrap) {
    m_text->setWordWrap(wrap);
}

int SymbolLabel::oneLineWidth() const {
    // A little room over the advance, so that a wrapping text never breaks at exactly its own width.
    const int textWidth =
        m_text->text().isEmpty() ? 0 : m_text->fontMetrics().horizontalAdvance(m_text->text()) + 2;
    // The icon's width is the fixed one set by drawSymbol(), so the symbol has to be set before
    // this is measured.
    return m_icon->width() + layout()->spacing() + textWidth;
}

void SymbolLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_text->setFont(font());
        drawSymbol();
    }
}

void SymbolLabel::drawSymbol() {
    // At a font height of 16 the symbol is 14 square in a label 16 high, which centres it on the
    // first line of text.
    const int side = QFontMetrics(font()).height() - 2;
    m_icon->setPixmap(SystemSymbols::image(m_symbol, QSize(side, side), m_colour, devicePixelRatioF()));
    m_icon->setFixedSize(side, QFontMetrics(font()).height());
}
