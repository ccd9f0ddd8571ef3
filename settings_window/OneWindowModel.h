#pragma once

#include "settings_window/SettingsPane.h"
#include "window_requests/AppWindow.h"

#include <QObject>

// Which pane the settings window shows. One model for the whole run, so the window router can choose the
// pane before it opens or fronts the window; every launch starts at General.
class OneWindowModel : public QObject {
    Q_OBJECT
public:
    explicit OneWindowModel(QObject* parent = nullptr);

    SettingsPane selectedPane() const { return m_selectedPane; }
    void setSelectedPane(SettingsPane pane);
    // The pane a requested window kind shows: Help, Statistics, General or About for the four settings kinds;
    // the other kinds leave the pane as it is.
    void select(AppWindow kind);

signals:
    void selectedPaneChanged();

private:
    SettingsPane m_selectedPane = SettingsPane::general;
};
