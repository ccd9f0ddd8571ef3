/*
 * Widens the line edit's minimum size so that its whole placeholder fits, leaving the height as Qt
 * computes it.
 */
#include "snippets_window/SnippetNameField.h"

#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// Qt's line edit keeps this much room either side of its text.
constexpr int textSideRoom = 2;
} // namespace

SnippetNameField::SnippetNameField(QWidget* parent) : QLineEdit(parent) {}

QSize SnippetNameField::minimumSizeHint() const {
    QSize hint = QLineEdit::minimumSizeHint();
    if (placeholderText().isEmpty())
        return hint;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    const QSize text(fontMetrics().horizontalAdvance(placeholderText()) + 2 * textSideRoom + margins.left() +
                         margins.right(),
                     fontMetrics().height());
    // The style adds its frame around the text: an 80 pixel prompt without text margins asks for
    // 84 pixels plus the frame. The maximum keeps Qt's own minimum when that is wider.
    hint.setWidth(
        std::max(hint.width(), style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, this).width()));
    return hint;
}
