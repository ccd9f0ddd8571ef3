#include "info_windows/InfoStyle.h"

#include "controls/InfoCard.h"
#include "controls/LinkButton.h"
#include "platform/ui/SystemColors.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

QLabel* InfoStyle::text(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // A label keeps its wrapping in its size policy: a policy set anew must say so again, or layouts measure
    // the label at a guessed width of their own and leave holes round its lines.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    label->setWordWrap(true);
    return label;
}

QLabel* InfoStyle::secondaryText(const QString& text, QWidget* parent) {
    QLabel* label = InfoStyle::text(text, parent);
    setColor(label, SystemColors::secondaryLabel);
    return label;
}

void InfoStyle::setPointSize(QWidget* widget, qreal pointSize, QFont::Weight weight) {
    QFont font = widget->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    widget->setFont(font);
}

void InfoStyle::setColor(QWidget* widget, SystemColorBinding::Colour color) {
    SystemColorBinding::bind(*widget, {QPalette::WindowText, QPalette::ButtonText}, std::move(color));
}

QPushButton* InfoStyle::link(const QString& title, const QUrl& url, QWidget* parent) {
    return new LinkButton(title, url, parent);
}

QFrame* InfoStyle::card(const QString& objectName, int radius, SystemColorBinding::Colour fill,
                        QWidget* parent, int outline) {
    auto* frame = new InfoCard(radius, std::move(fill), outline, parent);
    frame->setObjectName(objectName);
    return frame;
}
