#pragma once

#include <QPushButton>

class QLabel;

// "Save Version" with its key equivalent beside it. The Ctrl+S shortcut itself belongs to whoever hosts the
// button, so that the window never holds two shortcuts for one key.
class SaveVersionButton : public QPushButton {
    Q_OBJECT
public:
    static QKeySequence keySequence();

    explicit SaveVersionButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel* m_title;
    QLabel* m_key;
};
