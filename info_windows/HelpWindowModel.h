#pragma once

#include "info_windows/HelpTopic.h"

#include <QObject>
#include <optional>

// The topic Help shows. One model for the whole run, so the topic survives closing the settings window;
// every launch starts at Getting started.
class HelpWindowModel : public QObject {
    Q_OBJECT
public:
    explicit HelpWindowModel(QObject* parent = nullptr);

    const std::optional<HelpTopic>& selectedTopic() const { return m_selectedTopic; }
    void setSelectedTopic(const std::optional<HelpTopic>& topic);
    // The topic shown: no topic reads as Getting started.
    HelpTopic shownTopic() const { return m_selectedTopic.value_or(HelpTopic::gettingStarted); }

signals:
    void selectedTopicChanged();

private:
    std::optional<HelpTopic> m_selectedTopic = HelpTopic::gettingStarted;
};
