/*
 * Lays out a numbered card once and then switches it between an active and an inactive look.
 * setActive() changes the flag, restyle() updates the accessible description and the glow and asks
 * for a repaint, and paintEvent() picks the outline and badge colours from the same flag.
 */
#include "info_windows/WelcomeStepCard.h"

#include "info_windows/InfoStyle.h"
#include "platform/ui/AccessibleContainer.h"
#include "platform/ui/SystemColors.h"

#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

WelcomeStepCard::WelcomeStepCard(int number, const QString& title, QWidget* parent)
    : QFrame(parent), m_number(number) {
    setObjectName(QStringLiteral("welcome.step%1").arg(number));
    setAccessibleName(QStringLiteral("Step %1").arg(number));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    m_numberLabel = new QLabel(QString::number(number), this);
    m_numberLabel->setObjectName(QStringLiteral("number"));
    m_numberLabel->setFixedSize(26, 26);
    m_numberLabel->setAlignment(Qt::AlignCenter);
    // The card's accessible name already says the step number, so the label would repeat it.
    AccessibleContainer::hide(m_numberLabel);
    InfoStyle::setPointSize(m_numberLabel, 10, QFont::DemiBold);
    layout->addWidget(m_numberLabel, 0, Qt::AlignTop);
    m_content = new QVBoxLayout;
    m_content->setSpacing(8);
    QLabel* heading = InfoStyle::text(title, this);
    InfoStyle::setPointSize(heading, 10, QFont::DemiBold);
    heading->setAccessibleDescription(QStringLiteral("heading"));
    m_content->addWidget(heading);
    layout->addLayout(m_content, 1);
    restyle();
}

// Repeated calls with the same state stop here, so no new effect is built for them. The
// constructor has already styled the inactive state.
void WelcomeStepCard::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    restyle();
}

void WelcomeStepCard::restyle() {
    const QColor accent = palette().color(QPalette::Highlight);
    setAccessibleDescription(m_active ? QStringLiteral("Active") : QString());
    if (m_active) {
        auto* glow = new QGraphicsDropShadowEffect(this);
        glow->setBlurRadius(6);
        glow->setOffset(0, 0);
        QColor shadow = accent;
        shadow.setAlphaF(0.15f);
        glow->setColor(shadow);
        // The widget owns its effect and deletes the previous one when another, or null, is set.
        setGraphicsEffect(glow);
    } else {
        setGraphicsEffect(nullptr);
    }
    update();
}

void WelcomeStepCard::paintEvent(QPaintEvent*) {
    // Painted in the desktop's current colours, so a switch between light and dark reaches the card at once.
    const QPalette desktop = QGuiApplication::palette();
    const QColor accent = desktop.color(QPalette::Highlight);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset keeps the 1-pixel outline inside the widget: at a width of 200 the path
    // runs from 0.5 to 199.5 and its stroke covers 0 to 200.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(card, desktop.color(QPalette::Base));
    painter.strokePath(card, QPen(m_active ? accent : SystemColors::separator(), 1));
    QColor badge = m_active ? accent : desktop.color(QPalette::Text);
    badge.setAlphaF(m_active ? 0.16f : 0.06f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge);
    // Children are painted after their parent, so the number appears on top of this circle.
    painter.drawEllipse(QRectF(m_numberLabel->geometry()));
}
