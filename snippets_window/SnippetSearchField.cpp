#include "snippets_window/SnippetSearchField.h"

#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/SnippetsWindowSymbols.h"

SnippetSearchField::SnippetSearchField(SnippetsWindowModel& model, QWidget* parent)
    : QLineEdit(parent), m_model(model) {
    setObjectName(QStringLiteral("snippets.search"));
    setPlaceholderText(QStringLiteral("Search"));
    setAccessibleName(QStringLiteral("Search"));
    setClearButtonEnabled(true);
    addAction(SnippetsWindowSymbols::icon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    setText(model.searchText());
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != m_model.searchText())
            m_model.setSearchText(text);
    });
    connect(&model, &SnippetsWindowModel::searchTextChanged, this, [this] {
        if (text() != m_model.searchText())
            setText(m_model.searchText());
    });
}
