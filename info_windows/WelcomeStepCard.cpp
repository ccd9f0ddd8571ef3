#include "info_windows/WelcomeStepCard.h"

#include "info_windows/InfoStyle.h"
#include "platform/SystemColors.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString rgba(QColor color, float alpha) {
    color.setAlphaF(alpha);
    return InfoStyle::styleSheetColor(color);
}
} // namespace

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

void WelcomeStepCard::setActive(bool active) {
    if (active == m_active)
        return;
    m_active = active;
    restyle();
}

void WelcomeStepCard::restyle() {
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::Text);
    setAccessibleDescription(m_active ? QStringLiteral("Active") : QString());
    setStyleSheet(
        QStringLiteral("WelcomeStepCard { background: %1; border: 1px solid %2; border-radius: 10px; }"
                       "QLabel#number { background: %3; border-radius: 13px; }")
            .arg(palette().color(QPalette::Base).name(),
                 m_active ? accent.name() : InfoStyle::styleSheetColor(SystemColors::separator()),
                 m_active ? rgba(accent, 0.16f) : rgba(text, 0.06f)));
    if (m_active) {
        auto* glow = new QGraphicsDropShadowEffect(this);
        glow->setBlurRadius(6);
        glow->setOffset(0, 0);
        QColor shadow = accent;
        shadow.setAlphaF(0.15f);
        glow->setColor(shadow);
        setGraphicsEffect(glow);
    } else {
        setGraphicsEffect(nullptr);
    }
}
