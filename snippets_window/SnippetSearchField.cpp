/*
 * Keeps a line edit and the list state's search text equal in both directions, starting from the
 * text the model already holds.
 */
#include "snippets_window/SnippetSearchField.h"

#include "platform/ui/SearchClearButton.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/SnippetsWindowSymbols.h"

SnippetSearchField::SnippetSearchField(SnippetsWindowModel& model, QWidget* parent)
    : QLineEdit(parent), m_model(model) {
    setObjectName(QStringLiteral("snippets.search"));
    setPlaceholderText(QStringLiteral("Search"));
    setAccessibleName(QStringLiteral("Search"));
    SearchClearButton::enable(*this);
    addAction(SnippetsWindowSymbols::icon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    // Filled before the connections below, so the starting text is not sent back as typing.
    setText(model.list().searchText());
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The comparison ends the round trip: a text that came from the model is not set on it
        // again.
        if (text != m_model.list().searchText())
            m_model.list().setSearchText(text);
    });
    connect(&model.list(), &SnippetListState::searchTextChanged, this, [this] {
        if (text() != m_model.list().searchText())
            setText(m_model.list().searchText());
    });
}
