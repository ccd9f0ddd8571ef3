/*
 * Shows a message with an icon and an Undo button on a tinted, rounded background, in one row when
 * the width allows and in two otherwise. The three widgets are made once; the two arrangements
 * only lay them out anew and switch the message's word wrap. A new message changes the width the
 * single row needs, so setMessage() makes the arrangement choose again. The button only emits
 * undoRequested().
 */
#include "snippets_window/RestoreBanner.h"

#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "snippets_window/FittingArrangement.h"
#include "snippets_window/WindowFonts.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

// The arrangement is declared first among the members and so exists before the three widgets that
// take it as parent.
RestoreBanner::RestoreBanner(QWidget* parent)
    : QWidget(parent), m_arrangement(new FittingArrangement(this)), m_icon(new QLabel(m_arrangement)),
      m_message(new QLabel(m_arrangement)), m_undo(new QPushButton(m_arrangement)) {
    setObjectName(QStringLiteral("versions.restore.banner"));
    setFont(WindowFonts::system(12));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(m_arrangement);

    // The icon is as tall as a line of text, so the font must be set before this.
    const int side = QFontMetrics(font()).height();
    m_icon->setPixmap(SystemSymbols::image(QStringLiteral("checkmark.circle"), QSize(side, side),
                                           SystemColors::accent(), devicePixelRatioF()));
    m_icon->setFixedSize(side, side);
    AccessibleContainer::hide(m_icon);
    m_message->setObjectName(QStringLiteral("versions.restore.message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_undo->setObjectName(QStringLiteral("versions.restore.undo"));
    m_undo->setText(QStringLiteral("Undo ") +
                    QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText));
    m_undo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_undo, &QPushButton::clicked, this, &RestoreBanner::undoRequested);

    m_arrangement->setArrangements({
        {[this] {
             // The width of the message on one line, with 2 pixels to spare. With an icon of 15, a
             // text of 200 and a button of 80, the row needs 15 + 10 + 202 + 10 + 80 = 317.
             const int message = m_message->fontMetrics().horizontalAdvance(m_message->text()) + 2;
             return m_icon->width() + 10 + message + 10 + m_undo->sizeHint().width();
         },
         [this]() -> QLayout* {
             // The width above is measured for a single line, so wrapping has to be off here; the
             // other arrangement turns it on again.
             m_message->setWordWrap(false);
             auto* wide = new QHBoxLayout;
             wide->setSpacing(10);
             wide->addWidget(m_icon);
             wide->addWidget(m_message);
             wide->addStretch(1);
             wide->addWidget(m_undo);
             return wide;
         }},
        {[this] { return m_undo->sizeHint().width(); },
         [this]() -> QLayout* {
             m_message->setWordWrap(true);
             auto* narrow = new QVBoxLayout;
             narrow->setSpacing(8);
             auto* top = new QHBoxLayout;
             top->setSpacing(8);
             // Keeps the icon beside the first line when the message wraps.
             top->addWidget(m_icon, 0, Qt::AlignTop);
             top->addWidget(m_message, 1);
             narrow->addLayout(top);
             narrow->addWidget(m_undo, 0, Qt::AlignRight);
             return narrow;
         }},
    });
}

// The text must be set before refit(), which measures it.
void RestoreBanner::setMessage(const QString& message) {
    m_message->setText(message);
    setAccessibleName(message);
    m_arrangement->refit();
}

QString RestoreBanner::message() const {
    return m_message->text();
}

void RestoreBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half the width of the border pen, so the outline is not cut at the edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QColor fill = SystemColors::accent();
    fill.setAlphaF(0.08);
    painter.fillPath(shape, fill);
    QColor border = SystemColors::accent();
    border.setAlphaF(0.3);
    painter.setPen(QPen(border, 1));
    painter.drawPath(shape);
}
