#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class SnippetsWindowModel;

// What the detail side shows with no snippet selected: an icon, a title and hint that depend on whether the
// library is empty and on the view mode, an Add snippet button and the save-state line.
class NoSelectionPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit NoSelectionPlaceholder(SnippetsWindowModel& model, QWidget* parent = nullptr);

    QString title() const;
    QString hint() const;
    QPushButton* addButton() const { return m_add; }
    QLabel* saveStateLine() const { return m_saveState; }

    // Shows the save-state line's text, with its detail offered as the line's tooltip.
    void setSaveState(const QString& text, const std::optional<QString>& detail);

private:
    void update();

    SnippetsWindowModel& m_model;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_hint;
    QPushButton* m_add;
    QLabel* m_saveState;
};
