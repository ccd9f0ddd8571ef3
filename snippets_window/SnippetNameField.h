#pragma once

#include <QLineEdit>

// The editor's name field. However narrow the window, it keeps room for its whole prompt, so a name shows
// at least that much of itself.
class SnippetNameField : public QLineEdit {
    Q_OBJECT
public:
    explicit SnippetNameField(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
};
