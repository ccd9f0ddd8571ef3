#pragma once

#include "snippets_window/SnippetsWindowModel.h"

#include <QWidget>

class QLabel;
class QPushButton;
class SaveStateView;

// What the detail side shows with no snippet selected: an icon, a title and hint that depend on whether the
// library is empty and on the view mode, an Add snippet button and the save-state line.
class NoSelectionPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit NoSelectionPlaceholder(SnippetsWindowModel& model, QWidget* parent = nullptr);

    QString title() const;
    QString hint() const;
    QPushButton* addButton() const { return m_add; }
    SaveStateView* saveStateView() const { return m_saveState; }

    // The save-state line; a failure opens its detail in the "Snippet library" alert.
    void setSaveState(const SnippetsWindowModel::SaveState& state);

private:
    void update();

    SnippetsWindowModel& m_model;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_hint;
    QPushButton* m_add;
    SaveStateView* m_saveState;
};
