/*
 * Keeps the chosen help topic and signals every set, even one that repeats the current topic.
 */
#include "info_windows/HelpWindowModel.h"

HelpWindowModel::HelpWindowModel(QObject* parent) : QObject(parent) {}

void HelpWindowModel::setSelectedTopic(const std::optional<HelpTopic>& topic) {
    m_selectedTopic = topic;
    emit selectedTopicChanged();
}
