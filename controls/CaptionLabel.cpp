#include "controls/CaptionLabel.h"

#include <QLabel>

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    // Text of lesser weight that follows the palette, light or dark.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}
