#pragma once

#include <QLineEdit>

class SnippetsWindowModel;

// The window's search field, bound to the window model's search text.
class SnippetSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit SnippetSearchField(SnippetsWindowModel& model, QWidget* parent = nullptr);

private:
    SnippetsWindowModel& m_model;
};
