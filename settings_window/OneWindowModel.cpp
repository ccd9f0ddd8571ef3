/*
 * Holds the pane choice and announces only real changes. A requested window kind is mapped to a
 * pane by select and passed to setSelectedPane, which stays silent when that pane is already
 * chosen, so listeners don't rebuild it needlessly.
 */
#include "settings_window/OneWindowModel.h"

OneWindowModel::OneWindowModel(QObject* parent) : QObject(parent) {}

void OneWindowModel::setSelectedPane(SettingsPane pane) {
    if (pane == m_selectedPane)
        return;
    m_selectedPane = pane;
    emit selectedPaneChanged();
}

void OneWindowModel::select(AppWindow kind) {
    switch (kind) {
    case AppWindow::help:
        setSelectedPane(SettingsPane::help);
        return;
    case AppWindow::statistics:
        setSelectedPane(SettingsPane::statistics);
        return;
    case AppWindow::preferences:
        setSelectedPane(SettingsPane::general);
        return;
    case AppWindow::about:
        setSelectedPane(SettingsPane::about);
        return;
    case AppWindow::snippets:
    case AppWindow::welcome:
    case AppWindow::whatsNew:
        return;
    }
}
