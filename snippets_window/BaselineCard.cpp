/*
 * Stacks a title line, a detail text and two buttons on a background that paintEvent() draws. The
 * labels are the only store of the content: setLines() writes them, and title() and details() read
 * them back. Presses are not handled here; the accessors hand out the buttons for that.
 */
#include "snippets_window/BaselineCard.h"

#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "snippets_window/WindowFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

BaselineCard::BaselineCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("versions.baseline.card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);

    // A layout of its own lets title and details sit 2 apart while the buttons keep a distance of
    // 8.
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(WindowFonts::system(13, QFont::Medium));
    m_current = new QLabel(QStringLiteral("Current"), this);
    m_current->setFont(WindowFonts::system(11));
    WindowFonts::makeSecondary(*m_current);
    // Baseline alignment lets the two font sizes, 13 and 11, stand on one line of writing.
    titleLine->addWidget(m_title, 0, Qt::AlignBaseline);
    titleLine->addWidget(m_current, 0, Qt::AlignBaseline);
    titleLine->addStretch(1);
    text->addLayout(titleLine);
    m_details = new QLabel(this);
    m_details->setFont(WindowFonts::system(11));
    m_details->setWordWrap(true);
    WindowFonts::makeSecondary(*m_details);
    text->addWidget(m_details);
    layout->addLayout(text);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    m_compare = new QPushButton(QStringLiteral("Compare"), this);
    m_compare->setObjectName(QStringLiteral("versions.baseline.compare"));
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("versions.baseline.delete"));
    m_delete->setIconSize(QSize(12, 12));
    m_delete->setIcon(SystemSymbols::icon(QStringLiteral("trash")));
    for (QPushButton* button : {m_compare, m_delete}) {
        button->setFont(WindowFonts::system(11.5));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void BaselineCard::setLines(const QString& title, bool isCurrent, const QStringList& details) {
    m_title->setText(title);
    m_current->setVisible(isCurrent);
    m_details->setText(details.join(QLatin1Char('\n')));
    // Gives readers the whole card as one sentence: "First", current, with details "a" and "b"
    // becomes "First Current. a b". When it is not current, the empty middle entry leaves a double
    // space, which simplified() reduces to one.
    setAccessibleName(
        QStringList{title, isCurrent ? QStringLiteral("Current.") : QString(), details.join(' ')}
            .join(' ')
            .simplified());
}

QString BaselineCard::title() const {
    return m_title->text();
}

QStringList BaselineCard::details() const {
    // Reverses the join in setLines(). An empty list comes back as one empty string, and a detail
    // that contains a line break comes back as two.
    return m_details->text().split(QLatin1Char('\n'));
}

void BaselineCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A pen of width 1 is centred on its path. With the path at 0.5 the left border covers 0 to 1;
    // at 0 half of it would fall outside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    // Filled first, so the border is drawn over the edge of the fill.
    painter.fillPath(shape, SystemColors::textBackground());
    painter.setPen(QPen(SystemColors::separator(), 1));
    painter.drawPath(shape);
}
