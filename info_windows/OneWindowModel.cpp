/*
 * Holds the selected settings pane in a process-wide instance built on first use, and signals only
 * real changes.
 */
#include "info_windows/OneWindowModel.h"

OneWindowModel::OneWindowModel(QObject* parent) : QObject(parent) {}

OneWindowModel& OneWindowModel::shared() {
    static OneWindowModel model;
    return model;
}

void OneWindowModel::setSelectedPane(SettingsPane pane) {
    if (pane == m_selectedPane)
        return;
    m_selectedPane = pane;
    emit selectedPaneChanged();
}
