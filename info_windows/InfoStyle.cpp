#include "info_windows/InfoStyle.h"

#include "platform/SystemColors.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

QString InfoStyle::styleSheetColor(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QLabel* InfoStyle::text(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

QLabel* InfoStyle::secondaryText(const QString& text, QWidget* parent) {
    QLabel* label = InfoStyle::text(text, parent);
    setColor(label, SystemColors::secondaryLabel());
    return label;
}

void InfoStyle::setPointSize(QWidget* widget, qreal pointSize, QFont::Weight weight) {
    QFont font = widget->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    widget->setFont(font);
}

void InfoStyle::setColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

QPushButton* InfoStyle::link(const QString& title, const QUrl& url, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; color: "
                       "palette(link); } QPushButton:hover { text-decoration: underline; }"));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(button, &QPushButton::clicked, button, [url] { QDesktopServices::openUrl(url); });
    return button;
}

QFrame* InfoStyle::card(const QString& objectName, int radius, const QColor& fill, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    // Identifiers hold dots and spaces, which a style sheet's id selector cannot match; a property can.
    frame->setProperty("infoCard", true);
    frame->setStyleSheet(
        QStringLiteral(
            "QFrame[infoCard=\"true\"] { border: 1px solid %1; border-radius: %2px; background: %3; }")
            .arg(styleSheetColor(SystemColors::separator()))
            .arg(radius)
            .arg(fill.isValid() ? styleSheetColor(fill) : QStringLiteral("transparent")));
    return frame;
}
