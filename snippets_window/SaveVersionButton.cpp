/*
 * Draws a push button whose face is two child labels, a title and a faded key, so the size hint
 * and the accessible name, which Qt would take from the button's own empty text, are supplied
 * here.
 */
#include "snippets_window/SaveVersionButton.h"

#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/WindowFonts.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

QKeySequence SaveVersionButton::keySequence() {
    return QKeySequence(QStringLiteral("Ctrl+") + SnippetsWindowModel::saveKey.toUpper());
}

SaveVersionButton::SaveVersionButton(QWidget* parent)
    : QPushButton(parent), m_title(new QLabel(QStringLiteral("Save Version"), this)),
      m_key(new QLabel(keySequence().toString(QKeySequence::NativeText), this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(5);
    for (QLabel* label : {m_title, m_key}) {
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(label);
    }
    m_key->setFont(WindowFonts::system(10));
    auto* faded = new QGraphicsOpacityEffect(m_key);
    faded->setOpacity(0.8);
    m_key->setGraphicsEffect(faded);
    setDefault(true);
    setAccessibleName(QStringLiteral("Save Version"));
    setToolTip(QStringLiteral("Save Version (%1)").arg(keySequence().toString(QKeySequence::NativeText)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The width is what the labels need; the height is at least the style's for a push button. Labels
// 16 high give 24, but a style hint of 30 wins.
QSize SaveVersionButton::sizeHint() const {
    const QSize content = layout()->sizeHint();
    return {content.width(), std::max(content.height() + 8, QPushButton::sizeHint().height())};
}

QSize SaveVersionButton::minimumSizeHint() const {
    return sizeHint();
}
