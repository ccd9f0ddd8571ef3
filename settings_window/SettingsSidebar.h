#pragma once

#include "settings_window/SettingsPane.h"

#include <QWidget>
#include <functional>

class OneWindowModel;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;

// The settings window's sidebar, 180 wide: a "Snippets…" row that asks for the Snippets window, then one row
// per pane, with a gap that sets Statistics, Help and About apart from the four settings panes. The selected
// row is the model's pane; the selection can move but never be cleared.
class SettingsSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarWidth = 180;
    static constexpr int paneGap = 14;

    // `openSnippets` runs when the "Snippets…" row is pressed.
    SettingsSidebar(OneWindowModel& model, std::function<void()> openSnippets, QWidget* parent = nullptr);

    QPushButton* snippetsRow() const { return m_snippetsRow; }
    QAbstractButton* paneRow(SettingsPane pane) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showSelection();
    void paintIcons();

    OneWindowModel& m_model;
    QPushButton* m_snippetsRow;
    QLabel* m_snippetsArrow;
    QButtonGroup* m_panes;
};
